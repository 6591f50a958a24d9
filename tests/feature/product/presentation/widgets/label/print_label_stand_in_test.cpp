#include "feature/product/presentation/widgets/label/print_label_sheet.h"

#include "feature/product/data/product_repository_fixture.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/widgets/label/label_printer_fixture_test.h"
#include "stand_in_routes.h"
#include "support/printer_sink.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace zv::testing {
namespace {

class PrintLabelStandInTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
    }
};

TEST_F(PrintLabelStandInTest, ASeededProductsSheetSendsTwoTsplLabelsCarryingItsSku)
{
    const QList<Product> products = await(repo->listProducts(ProductListQuery{.page = 1, .limit = 100}));
    std::optional<Product> product;
    for (const Product &p : products) {
        // An unset hasVariants counts as no variants.
        if (!p.sku.isEmpty() && !p.hasVariants.value_or(false)) {
            product = p;
            break;
        }
    }
    ASSERT_TRUE(product);

    LabelPrinterRig rig;
    PrinterSink sink;
    ASSERT_TRUE(sink.start());
    PrinterConfig config = rig.service->config();
    config.printerLanguage = PrinterLanguage::tsc;
    config.ipAddress = QStringLiteral("127.0.0.1");
    config.port = sink.port();
    rig.service->updateConfig(config);

    QWidget opener;
    opener.show();
    PrintLabelSheetBody body(*product, &opener, std::make_shared<ProductLabelCubit>(rig.service, &rig.prefs),
                             [&] { return std::make_shared<PrinterCubit>(rig.service); }, nullptr, {});
    body.show();
    ASSERT_TRUE(waitUntil([&] { return body.cubit().state().labelData.has_value(); }));
    // The spy must exist before the print click, or an early close would go uncounted.
    QSignalSpy closed(&body, &PrintLabelSheetBody::closeRequested);
    // One step up from the starting quantity gives the two labels expected below.
    QTest::mouseClick(body.findChild<QPushButton *>(QStringLiteral("labelQuantityPlus")), Qt::LeftButton);
    QTest::mouseClick(body.findChild<QPushButton *>(QStringLiteral("labelSheetPrint")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // Each print is preceded by a reachability probe that sends nothing.
    const auto jobs = [&] {
        // A connection counts once it is closed, so a half-received job is not taken for a whole
        // one.
        QList<QByteArray> sent;
        for (int i = 0; i < sink.connectionCount(); ++i)
            if (sink.isClosed(i) && !sink.jobs().at(i).isEmpty())
                sent.append(sink.jobs().at(i));
        return sent;
    };
    ASSERT_TRUE(waitUntil([&] { return jobs().size() == 2; }));
    for (const QByteArray &job : jobs()) {
        const qsizetype qr = job.indexOf("QRCODE");
        ASSERT_GE(qr, 0);
        // The search starts at the command, so a SKU written earlier as plain text does not count.
        // A missing SKU gives -1, which fails as well.
        EXPECT_GT(job.indexOf(product->sku.toUtf8(), qr), qr);
    }
}

} // namespace
} // namespace zv::testing
