#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/pos_receipt_pdf_service.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::await;
using testing::networkConfig;
using testing::PrinterSink;
using testing::waitUntil;

QString jsonText(const PrinterConfig &c)
{
    return QString::fromUtf8(c.toJson().toJsonText());
}

PrinterProfileEntity printerServiceProfileWith(PrinterConfig config, QDateTime createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)))
{
    PrinterProfileEntity p;
    p.id = QStringLiteral("p-") + QString::number(createdAt.toSecsSinceEpoch());
    p.name = QStringLiteral("Counter");
    p.config = std::move(config);
    p.receiptTemplate = ReceiptTemplateEntity::defaults();
    p.isDefault = true;
    p.createdAt = createdAt;
    return p;
}

class ThermalPrinterServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::useLoopbackPrinterAddress();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sink.start());
    }

    std::shared_ptr<ThermalPrinterService> service(PrinterProfile role = PrinterProfile::receipt)
    {
        auto manager = std::make_shared<PrinterManager>(testing::quickOptions(pauses));
        return std::make_shared<ThermalPrinterService>(repository, role, manager, &prefs);
    }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<testing::FakeProfileRepository> repository = std::make_shared<testing::FakeProfileRepository>();
    testing::RecordedPauses pauses;
    PrinterSink sink;
};

TEST_F(ThermalPrinterServiceTest, StartsFromTheLoopbackDefaultOfItsRole)
{
    EXPECT_EQ(service()->config().ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(service(PrinterProfile::label)->config().profile, PrinterProfile::label);
}

TEST_F(ThermalPrinterServiceTest, AReceiptPrinterIsAlwaysEscPosAndALabelPrinterKeepsItsLanguage)
{
    PrinterConfig tsc = networkConfig(sink.port());
    tsc.printerLanguage = PrinterLanguage::tsc;
    prefs.setValue(ThermalPrinterService::configKeyFor(PrinterProfile::receipt), jsonText(tsc));
    prefs.setValue(ThermalPrinterService::configKeyFor(PrinterProfile::label), jsonText(tsc));

    auto receipt = service();
    await(receipt->loadConfig());
    EXPECT_EQ(receipt->config().printerLanguage, PrinterLanguage::escPos);
    EXPECT_EQ(receipt->config().port, sink.port());
    receipt->updateConfig(tsc);
    EXPECT_EQ(receipt->config().printerLanguage, PrinterLanguage::escPos);

    auto label = service(PrinterProfile::label);
    await(label->loadConfig());
    EXPECT_EQ(label->config().printerLanguage, PrinterLanguage::tsc);
    EXPECT_EQ(label->config().profile, PrinterProfile::label);
}

TEST_F(ThermalPrinterServiceTest, TheOlderKeyMovesToTheReceiptKeyAndIsNeverReadForLabels)
{
    PrinterConfig old = networkConfig(sink.port());
    old.name = QStringLiteral("Front counter");
    prefs.setValue(ThermalPrinterService::legacyConfigKey, jsonText(old));

    auto label = service(PrinterProfile::label);
    await(label->loadConfig());
    EXPECT_EQ(label->config().name, QStringLiteral("Default Printer"));
    EXPECT_TRUE(prefs.contains(ThermalPrinterService::legacyConfigKey));

    auto receipt = service();
    await(receipt->loadConfig());
    EXPECT_EQ(receipt->config().name, QStringLiteral("Front counter"));
    EXPECT_FALSE(prefs.contains(ThermalPrinterService::legacyConfigKey));
    EXPECT_EQ(prefs.string(QStringLiteral("printer_config_v1_receipt")), jsonText(receipt->config()));
}

TEST_F(ThermalPrinterServiceTest, LoadingKeepsTheConfigurationOnUnreadableInput)
{
    auto receipt = service();
    receipt->updateConfig(networkConfig(sink.port()));
    const PrinterConfig before = receipt->config();
    repository->failure = QStringLiteral("box locked");
    prefs.setValue(ThermalPrinterService::configKeyFor(PrinterProfile::receipt), QStringLiteral("[1, 2]"));
    await(receipt->loadConfig());
    EXPECT_EQ(receipt->config(), before);
    prefs.setValue(ThermalPrinterService::configKeyFor(PrinterProfile::receipt), QStringLiteral(R"({"port":"9100"})"));
    await(receipt->loadConfig());
    EXPECT_EQ(receipt->config(), before);
}

TEST_F(ThermalPrinterServiceTest, ADefaultProfileWithoutAddressPrintsOverTheCachedConnectionInItsLayout)
{
    auto receipt = service();
    receipt->updateConfig(networkConfig(sink.port()));
    const PrinterConfig cached = receipt->config();
    PrinterConfig stored;
    stored.ipAddress = QString();
    stored.paperWidth = PaperWidth::mm58;
    PrinterProfileEntity profile = printerServiceProfileWith(stored);
    profile.receiptTemplate.elements.removeIf(
        [](const ReceiptTemplateElement &e) { return e.type == ReceiptElementType::qrCode; });
    repository->profiles = {profile};

    EXPECT_TRUE(await(receipt->printReceipt(testing::sampleReceipt())).success);
    const QByteArray expected = EscPosDriver().receiptBytes(
        testing::sampleReceipt(), cached.copyWith({.paperWidth = PaperWidth::mm58}), profile.receiptTemplate);
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().size() >= expected.size(); }, 15000));
    EXPECT_EQ(sink.allBytes(), expected);
    EXPECT_EQ(receipt->config(), cached);
}

TEST_F(ThermalPrinterServiceTest, TheAskedModeWinsOverTheConfiguredOne)
{
    int dialogs = 0;
    PosReceiptPdfService::setPrintPresenter([&dialogs](ReceiptPrintJob job) -> QCoro::Task<bool> {
        ++dialogs;
        co_return job.pdf.startsWith("%PDF") && job.jobName == QStringLiteral("Receipt-R-0001");
    });
    auto receipt = service();
    PrinterConfig pdf = networkConfig(sink.port());
    pdf.receiptOutputMode = ReceiptOutputMode::pdf;
    receipt->updateConfig(pdf);

    EXPECT_EQ(await(receipt->printReceipt(testing::sampleReceipt())), (PrintResult{true, std::nullopt, 1}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(await(receipt->printReceipt(testing::sampleReceipt(), ReceiptOutputMode::thermalCommand)).success);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(waitUntil([&] { return !sink.allBytes().isEmpty(); }, 15000));

    receipt->updateConfig(networkConfig(sink.port()));
    EXPECT_TRUE(await(receipt->printReceipt(testing::sampleReceipt(), ReceiptOutputMode::pdf)).success);
    EXPECT_EQ(dialogs, 2);
    PosReceiptPdfService::setPrintPresenter({});
}

struct LabelRetryCase {
    const char *name;
    BarcodeLabelType type;
    const char *failure;
    int builds;
    bool success;
};

class LabelQrFallback : public ThermalPrinterServiceTest, public ::testing::WithParamInterface<LabelRetryCase> {};

TEST_P(LabelQrFallback, RetriesAsQrOnlyForALinearCodeTooSmallForItsQuietZone)
{
    const LabelRetryCase &c = GetParam();
    auto manager = std::make_shared<PrinterManager>(testing::quickOptions(pauses));
    auto driver = std::make_shared<testing::ScriptedDriver>(QByteArrayLiteral("LABEL"));
    driver->failure = QString::fromUtf8(c.failure);
    driver->failures = 1;
    manager->setDriver(PrinterLanguage::tsc, driver);
    ThermalPrinterService label(repository, PrinterProfile::label, manager, &prefs);
    PrinterConfig config = networkConfig(sink.port());
    config.printerLanguage = PrinterLanguage::tsc;
    label.updateConfig(config);
    ProductLabelConfig product;
    product.barcodeType = c.type;
    product.barcodeData = QStringLiteral("8850001112223");

    const PrintResult result = await(label.printProductLabel(product));
    EXPECT_EQ(driver->builds, c.builds);
    EXPECT_EQ(result.success, c.success);
    if (c.success) {
        EXPECT_EQ(result, (PrintResult{true, std::nullopt, 1}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelQrFallback,
    ::testing::Values(
        LabelRetryCase{"BothTexts", BarcodeLabelType::code128, "Barcode too small to render with its quiet zone", 2, true},
        LabelRetryCase{"OnlyQuietZone", BarcodeLabelType::code128, "no room for the quiet zone", 1, false},
        LabelRetryCase{"NotALinearCode", BarcodeLabelType::ean13, "Barcode too small to render with its quiet zone", 1,
                       false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(ThermalPrinterServiceTest, TheDrawerUsesTheStoredProfileWithAConnectionElseTheCache)
{
    PrinterSink stored;
    ASSERT_TRUE(stored.start());
    auto receipt = service();
    receipt->updateConfig(networkConfig(sink.port()));
    repository->profiles = {printerServiceProfileWith(networkConfig(stored.port()))};
    EXPECT_TRUE(await(receipt->openCashDrawer()).success);
    ASSERT_TRUE(waitUntil([&] { return stored.allBytes() == EscPosDriver::cmdOpenCashDrawer(); }, 15000));

    repository->failure = QStringLiteral("box locked");
    EXPECT_TRUE(await(receipt->openCashDrawer()).success);
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes() == EscPosDriver::cmdOpenCashDrawer(); }, 15000));
}

TEST_F(ThermalPrinterServiceTest, TheDrawerThenTheReceiptReachThePrinterInTheOrderAskedWhateverTheirLookupsTake)
{
    auto receipt = service();
    receipt->updateConfig(networkConfig(sink.port()));
    QPromise<void> slowLookup;
    slowLookup.start();
    repository->holds = {slowLookup.future()};

    QCoro::Task<PrintResult> drawer = receipt->openCashDrawer();
    QCoro::Task<PrintResult> printed = receipt->printReceipt(testing::sampleReceipt());
    slowLookup.finish();
    EXPECT_TRUE(await(std::move(drawer)).success);
    EXPECT_TRUE(await(std::move(printed)).success);

    const QByteArray expected = EscPosDriver::cmdOpenCashDrawer()
                                + EscPosDriver().receiptBytes(testing::sampleReceipt(), receipt->config(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return sink.allBytes().size() >= expected.size(); }, 15000));
    EXPECT_EQ(sink.allBytes(), expected);
}

TEST_F(ThermalPrinterServiceTest, ARenamedLabelProfilePrintsUnderItsNameAndAFailureSaysWhichPrinterAndWhere)
{
    auto labels = service(PrinterProfile::label);
    // The profile was renamed after it was made: its configuration still holds the old name.
    PrinterConfig stored = networkConfig(PrinterSink::refusingPort()).copyWith({.profile = PrinterProfile::label});
    stored.name = QStringLiteral("Default Printer");
    stored.maxRetries = 1;
    PrinterProfileEntity profile = printerServiceProfileWith(stored);
    profile.name = QStringLiteral("Shelf Labels");
    repository->profiles = {profile};

    ProductLabelConfig label;
    label.productName = QStringLiteral("Tea");
    label.barcodeData = QStringLiteral("TEA-1");
    const PrintResult failed = await(labels->printProductLabel(label));
    ASSERT_FALSE(failed.success);
    EXPECT_TRUE(failed.message->startsWith(QStringLiteral("Shelf Labels (127.0.0.1:") +
                                           QString::number(PrinterSink::refusingPort()) + QStringLiteral("): ")))
        << failed.message->toStdString();

    await(labels->loadConfig());
    EXPECT_EQ(labels->config().name, QStringLiteral("Shelf Labels"));
}

} // namespace
} // namespace zv
