/*
 * Follows variants through a product draft that is closed and opened again, with the real page and
 * repository over a fake service that keeps the draft between openings. open() deletes the last
 * page, builds a new one for the same device and store, waits for the draft id and returns the
 * variant editor. The test then generates, deletes and bulk deletes variants, and compares what
 * the reopened editor shows with the DELETE requests the service received. The request log runs
 * through the whole test, so its counts add up across pages.
 */
#include "feature/product/presentation/pages/product_create_page.h"

#include "../../data/product_repository_fixture.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {
namespace {

// Hands out default settings each time and drops what is saved, so a reopened page cannot pick up
// a currency choice from the one before.
class DraftPageCurrency final : public CurrencyRepository {
public:
    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return CurrencySettingsEntity{}; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity) override { co_return; }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// The creation page over the stand-in, opened again and again on one device as after a restart:
// the draft it restores is the page as the seller left it.
class ProductCreateDraftStandInTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        service.clearRoutes();
        standin::installRoutes(service);
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
    }
    void TearDown() override
    {
        // The window takes the page with it as its child, before the base fixture takes down the
        // service and repository the page works with.
        window.reset();
        ProductRepositoryFixture::TearDown();
    }

    // A new page on the device's draft; its variant editor once the draft is in.
    VariantManagementSection *open()
    {
        // The old page goes before the new one is built, so two pages never work on the draft
        // together. On the first call the pointer is null and delete does nothing.
        delete page;
        ProductCreatePageDeps deps;
        deps.repository = repo;
        // Device and store stay the same on each opening; with other values the new page could be
        // given another draft.
        deps.services.deviceId = [] { return QStringLiteral("desk-1"); };
        deps.storeId = []() -> std::optional<QString> { return QStringLiteral("65a000000000000000000001"); };
        deps.chooseImageSource = [](QWidget *) -> QCoro::Task<std::optional<MediaSource>> { co_return std::nullopt; };
        deps.basic.pickBrand = [](QWidget *, std::optional<Brand>) -> QCoro::Task<std::optional<Brand>> {
            co_return std::nullopt;
        };
        deps.basic.pricing.currency = currency;
        deps.basic.pricing.variants.repository = repo;
        deps.basic.pricing.variants.confirm = [](QWidget *, QString, QString, QString) -> Job<bool> { co_return true; };
        page = new ProductCreatePage(std::move(deps), nullptr, window.get());
        page->resize(window->size());
        page->show();
        window->show();
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. A
        // failed wait leaves draftId empty and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return page->bloc()->state().draftId.has_value(); }));
        draftId = page->bloc()->state().draftId.value_or(QString());
        // The variant editor is looked for below, so variants are switched on when the restored
        // draft does not already say so.
        if (!page->bloc()->state().productData.value(QStringLiteral("hasVariants")).toBool()) {
            ProductCreateState s = page->bloc()->state();
            s.productData.insert(QStringLiteral("hasVariants"), true);
            page->bloc()->emit(s);
        }
        auto *section = page->findChild<VariantManagementSection *>(QStringLiteral("createVariantSection"));
        EXPECT_NE(section, nullptr);
        return section;
    }
    // One entry for each variant, in the editor's order, left empty where there is no size. Key
    // and value are compared without regard to case, so "Size: S" and "size: s" both read as "s".
    static QStringList sizes(const VariantManagementSection *section)
    {
        QStringList out;
        for (const VariantEditModel &v : section->variants()) {
            QString size;
            if (v.attributes)
                for (const auto &[key, value] : v.attributes->entries())
                    if (key.compare(QStringLiteral("size"), Qt::CaseInsensitive) == 0)
                        size = value.toString().toLower();
            out.append(size);
        }
        return out;
    }
    qsizetype deletesSent() const
    {
        qsizetype n = 0;
        // The condition adds 1 for a DELETE on one of this draft's variants and 0 for anything
        // else.
        for (const FakeRequest &r : service.requests())
            n += r.method == u"DELETE" && r.path.startsWith(QStringLiteral("products/%1/variants/").arg(draftId));
        return n;
    }

    std::shared_ptr<DraftPageCurrency> currency = std::make_shared<DraftPageCurrency>();
    std::unique_ptr<QWidget> window;
    ProductCreatePage *page = nullptr;
    QString draftId;
};

TEST_F(ProductCreateDraftStandInTest, VariantsDiscardedOnARestoredDraftAreDeletedAndStayAway)
{
    VariantManagementSection *section = open();
    ASSERT_NE(section, nullptr);
    auto made = section->generateVariants(
        {{{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("XL")}}}, 2.5, 0});
    ASSERT_TRUE(waitUntil([&] { return made.isDone(); }));
    // One option with four values makes four variants.
    ASSERT_EQ(section->variants().size(), 4);

    // Opened again: the four come back, each still the service's variant.
    section = open();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return section->variants().size() == 4; }));
    for (const VariantEditModel &v : section->variants())
        EXPECT_FALSE(v.id.value_or(QString()).isEmpty());
    // One removed there is removed on the service, and only that one from the page.
    auto removed = section->deleteVariant(section->variants().at(1).localId);
    ASSERT_TRUE(waitUntil([&] { return removed.isDone(); }));
    EXPECT_EQ(deletesSent(), 1);
    // Index 1 of S, M, L, XL was M, so the other three stay in their order.
    EXPECT_EQ(sizes(section), (QStringList{QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("xl")}));

    // Opened again: what was left; then the rest thrown away at once.
    section = open();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return section->variants().size() == 3; }));
    EXPECT_EQ(sizes(section), (QStringList{QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("xl")}));
    section->selectAll(true);
    auto cleared = section->bulkDeleteSelected();
    ASSERT_TRUE(waitUntil([&] { return cleared.isDone(); }));
    // The one delete from the page before plus the three sent here.
    EXPECT_EQ(deletesSent(), 4);
    EXPECT_TRUE(section->variants().isEmpty());

    // And nothing comes back.
    section = open();
    ASSERT_NE(section, nullptr);
    // An empty list is also what the editor shows before anything has loaded, so there is no
    // condition to wait for. The event loop is given 50 ms in which a wrongly restored variant
    // could appear.
    testing::spinFor(50);
    EXPECT_TRUE(section->variants().isEmpty());
    delete page;
}

} // namespace
} // namespace zv::testing
