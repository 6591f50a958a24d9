/*
 * Checks how a label design and product data become print jobs, and which states the cubit passes
 * through on the way. Most tests replace the print service with one that answers from a script and
 * keeps the labels it was given, while design settings live in a preferences file in a temporary
 * folder. A test sets the design, loads label data, prints, and then compares the emitted states
 * with what the service received. The last one runs the real printer service against a local sink
 * and counts the jobs that arrive.
 */
#include "feature/product/presentation/bloc/label/product_label_cubit.h"

#include "core/errors/error_message.h"
#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/domain/services/label_print_service.h"
#include "feature/printing/label_test_support.h"
#include "feature/printing/printer_test_support.h"
#include "feature/product/domain/entities/product.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zv {
namespace {

using testing::await;

// Answers each print from a script (success once the script runs out); can throw instead.
class ScriptedLabelService final : public LabelPrintService {
public:
    // Entry 0 answers the first print, entry 1 the second, and so on.
    QList<PrintResult> results;
    bool throwOnPrint = false;
    // Lets tests tell a run that was refused up front (0) from one that reached the service, and
    // shows that a run of several copies loads the config once.
    int loads = 0;
    QList<ProductLabelConfig> printed;

    QCoro::Task<void> loadConfig() override
    {
        ++loads;
        co_return;
    }
    QCoro::Task<PrintResult> printProductLabel(ProductLabelConfig label) override
    {
        // Appended before the throw, so a print that fails by exception still counts as an
        // attempt.
        printed.append(label);
        if (throwOnPrint)
            throw std::runtime_error("socket gone");
        // The size already includes this print: the first one sees size 1 and takes entry 0. With
        // two results, the third print finds 3 > 2 and falls through to success.
        if (printed.size() <= results.size())
            co_return results.at(printed.size() - 1);
        co_return PrintResult{.success = true, .attempts = 1};
    }
};

// The SKU is always TS-01, so a label showing that code tells that the barcode was passed over or
// absent.
Product labelProduct(bool variants, std::optional<QString> barcode)
{
    Product p;
    p.name = QStringLiteral("T-Shirt");
    p.sku = QStringLiteral("TS-01");
    p.sellingPrice = 12.5;
    p.hasVariants = variants;
    p.barcode = std::move(barcode);
    return p;
}

ProductLabelData labelContent(const QString &barcode, double price = 3.0, const QString &name = QStringLiteral("Tea"))
{
    ProductLabelData d;
    d.name = name;
    d.price = price;
    d.barcode = barcode;
    return d;
}

class ProductLabelCubitTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A holder over the scripted service, its states recorded.
    std::unique_ptr<ProductLabelCubit> holder()
    {
        // Uses the fixture's shared service and preferences, so two holders made in one test see
        // the same stored design.
        auto cubit = std::make_unique<ProductLabelCubit>(service, &prefs);
        // The lambda keeps the raw pointer because the unique_ptr is moved out on return, while
        // the object stays where it is. With the cubit as context, the connection ends together
        // with it.
        QObject::connect(cubit.get(), &ProductLabelCubit::stateChanged, cubit.get(),
                         [this, c = cubit.get()] { states.append(c->state()); });
        return cubit;
    }
    // Sets just the two fields that the checks turn on; the others keep their defaults.
    ProductLabelConfig design(BarcodeLabelType type, bool showBarcode = true)
    {
        ProductLabelConfig c;
        c.barcodeType = type;
        c.showBarcode = showBarcode;
        return c;
    }

    // Must be declared before prefs, whose initializer builds its path from it. Destruction runs
    // the other way, so the folder outlives the preferences object.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<ScriptedLabelService> service = std::make_shared<ScriptedLabelService>();
    // Collects states from creation on. Tests that count states clear it after loading their label
    // data.
    QList<ProductLabelState> states;
};

TEST(LabelDataFromProduct, PicksTheBarcodeAndWritesTheWeightAsTheLabelShowsThem)
{
    // A product with variants is labelled with its SKU even though it has a barcode; the barcode
    // is used only without variants, and a missing one falls back to the SKU.
    EXPECT_EQ(labelDataFromProduct(labelProduct(true, QStringLiteral("4006381333931"))).barcode, QStringLiteral("TS-01"));
    EXPECT_EQ(labelDataFromProduct(labelProduct(false, QStringLiteral("4006381333931"))).barcode,
              QStringLiteral("4006381333931"));
    EXPECT_EQ(labelDataFromProduct(labelProduct(false, std::nullopt)).barcode, QStringLiteral("TS-01"));

    struct WeightCase {
        std::optional<double> weight;
        std::optional<QString> unit;
        std::optional<QString> text;
    };
    // 1.5 gets two decimals while 12.345 loses them all. A weight of zero gives no text, just like
    // a missing weight, and a missing unit reads as grams.
    const QList<WeightCase> cases = {
        {250, QStringLiteral("g"), QStringLiteral("250 g")},
        {1.5, QStringLiteral("kg"), QStringLiteral("1.50 kg")},
        {12.345, QStringLiteral("kg"), QStringLiteral("12 kg")},
        {0, QStringLiteral("kg"), std::nullopt},
        {std::nullopt, QStringLiteral("kg"), std::nullopt},
        {250, std::nullopt, QStringLiteral("250 g")},
    };
    for (const WeightCase &c : cases) {
        Product p = labelProduct(false, std::nullopt);
        p.weight = c.weight;
        p.weightUnit = c.unit;
        p.brand = BrandEmbed{QStringLiteral("b1"), QStringLiteral("Angkor Wear")};
        const ProductLabelData data = labelDataFromProduct(p);
        // The weight is printed on failure to tell which case broke; -1 stands for no weight.
        EXPECT_EQ(data.weight, c.text) << c.weight.value_or(-1);
        EXPECT_EQ(data.brand, QStringLiteral("Angkor Wear"));
        EXPECT_EQ(data.price, 12.5);
        EXPECT_EQ(data.currencySymbol, QStringLiteral("$"));
    }
}

struct ValidationCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    BarcodeLabelType type;
    const char *barcode;
    double price;
    bool showBarcode;
    const char *refusal;       // null: printed
    const char *printedData;   // null: printed without barcode data
};

// Joins the cubit fixture with the parameter interface, so each case gets its own folder, service
// and recorded states.
class LabelValidation : public ProductLabelCubitTest, public ::testing::WithParamInterface<ValidationCase> {};

// A case with a refusal expects an error state and an untouched service; the others expect exactly
// one label with the given barcode data.
TEST_P(LabelValidation, RefusesWhatTheSymbologyCannotCarryAndSendsNothing)
{
    const ValidationCase &c = GetParam();
    auto cubit = holder();
    cubit->updateConfig(design(c.type, c.showBarcode));
    cubit->loadLabelData(labelContent(QString::fromUtf8(c.barcode), c.price));
    await(cubit->printLabel());
    if (c.refusal) {
        EXPECT_EQ(cubit->state().status, ProductLabelStatus::error);
        EXPECT_EQ(cubit->state().errorMessage, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(service->printed.isEmpty());
        // The check comes before the service's config is loaded, so a refused label costs no
        // printer work at all.
        EXPECT_EQ(service->loads, 0);
        // The same refusal again is the same state: no second message. (A NaN price is
        // never equal to itself, so that state is new every time.)
        if (std::isfinite(c.price)) {
            // Counted after the first refusal, so any growth comes from the second attempt.
            const qsizetype seen = states.size();
            await(cubit->printLabel());
            EXPECT_EQ(states.size(), seen);
        }
        return;
    }
    ASSERT_EQ(service->printed.size(), 1);
    EXPECT_EQ(cubit->state().status, ProductLabelStatus::success);
    EXPECT_TRUE(cubit->state().isPrintSuccess);
    EXPECT_EQ(service->printed[0].barcodeType, c.type);
    // No barcode data is expected as an absent optional, which is not the same as an empty string.
    EXPECT_EQ(service->printed[0].barcodeData,
              c.printedData ? std::optional<QString>(QString::fromUtf8(c.printedData)) : std::nullopt);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ean13CheckDigit gives 12 digits and expects the 13th to be added: the digits in odd places sum
// to 20, those in even places to 23, and 20 + 3 * 23 = 89 needs 1 to reach 90. Code 39 input is
// raised to capitals instead of being refused. The infinite price comes with an invalid barcode to
// fix the order: the price is checked first. An empty barcode passes when the barcode is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelValidation,
    ::testing::Values(
        ValidationCase{"Ean13CheckDigit", BarcodeLabelType::ean13, "400638133393", 3, true, nullptr, "4006381333931"},
        ValidationCase{"Ean13Letters", BarcodeLabelType::ean13, "ABC", 3, true, "Data \"ABC\" is invalid for EAN13", nullptr},
        ValidationCase{"UpcALetters", BarcodeLabelType::upcA, "ABC", 3, true, "Data \"ABC\" is invalid for UPCA", nullptr},
        ValidationCase{"Code39Capitals", BarcodeLabelType::code39, "abc-1", 3, true, nullptr, "ABC-1"},
        ValidationCase{"QrLineBreak", BarcodeLabelType::qrCode, "a\nb", 3, true, "Barcode contains unsupported characters", nullptr},
        ValidationCase{"NaNPrice", BarcodeLabelType::qrCode, "A1", kNaN, true, "Product price is invalid", nullptr},
        ValidationCase{"InfinitePriceBeforeBarcode", BarcodeLabelType::ean13, "ABC",
                       std::numeric_limits<double>::infinity(), true, "Product price is invalid", nullptr},
        ValidationCase{"HiddenEmptyBarcode", BarcodeLabelType::ean13, "", 3, false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ValidationCase> &info) { return std::string(info.param.name); });

TEST_F(ProductLabelCubitTest, PrintSettingsCarryThePriceTextAndLogTheBarcode)
{
    auto cubit = holder();
    cubit->loadLabelData(labelContent(QStringLiteral("A1"), 12.5));
    // The price text always has two decimals, so 12.5 becomes $12.50.
    EXPECT_EQ(cubit->buildPrintConfig().priceText, QStringLiteral("$12.50"));
    EXPECT_EQ(cubit->buildPrintConfig().productName, QStringLiteral("Tea"));

    cubit->updateConfig(design(BarcodeLabelType::ean13, false));
    cubit->loadLabelData(labelContent(QString(), 3.0));
    // Capturing starts here to leave out the lines logged by the earlier buildPrintConfig calls;
    // the check below expects exactly one.
    testing::LogCapture log;
    const ProductLabelConfig settings = cubit->buildPrintConfig();
    EXPECT_EQ(settings.priceText, QStringLiteral("$3.00"));
    // A hidden, empty barcode ends as no value, which the log writes as null.
    EXPECT_EQ(settings.barcodeData, std::nullopt);
    EXPECT_EQ(log.linesContaining(QStringLiteral("[LabelCubit] buildPrintConfig:")),
              QStringList{QStringLiteral("[LabelCubit] buildPrintConfig: barcode=null price=$3.00 name=\"Tea\"")});
}

TEST_F(ProductLabelCubitTest, ACopyFailingWithoutMessageStopsTheRunAndNamesTheCopy)
{
    // The second result fails and carries no message, so the cubit has to make up the text itself.
    service->results = {PrintResult{.success = true, .attempts = 1}, PrintResult{.success = false, .attempts = 2}};
    auto cubit = holder();
    cubit->loadLabelData(labelContent(QStringLiteral("A1")));
    // Drops the state emitted by loading the label, leaving those of the run.
    states.clear();
    await(cubit->printLabels(3));
    // One printing state covers the whole run, not one per copy, and the error follows it
    // directly.
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0].status, ProductLabelStatus::printing);
    EXPECT_EQ(states[1].status, ProductLabelStatus::error);
    EXPECT_EQ(states[1].errorMessage, QStringLiteral("Print failed on copy 2 of 3"));
    // Copy 1 succeeds, copy 2 fails, and copy 3 is never sent.
    EXPECT_EQ(service->printed.size(), 2);
    EXPECT_EQ(service->loads, 1);
}

TEST_F(ProductLabelCubitTest, NoCopiesDoNothingAndAThrownFailureShowsTheGenericText)
{
    auto cubit = holder();
    cubit->loadLabelData(labelContent(QStringLiteral("A1")));
    states.clear();
    // Zero copies returns before any state change or config load.
    await(cubit->printLabels(0));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(service->loads, 0);

    service->throwOnPrint = true;
    await(cubit->printLabels(2));
    EXPECT_EQ(cubit->state().status, ProductLabelStatus::error);
    // The expected text is built from an exception with a different message, which proves that
    // "socket gone" does not reach the user.
    EXPECT_EQ(cubit->state().errorMessage, errorMessage(std::make_exception_ptr(std::runtime_error("other"))));
    // Two copies were asked for, but the exception on the first one ends the run.
    EXPECT_EQ(service->printed.size(), 1);
}

TEST_F(ProductLabelCubitTest, APrintThatEndsAfterTheScreenClosedChangesNothing)
{
    // A service that answers only when told to.
    class HeldService final : public LabelPrintService {
    public:
        QCoro::Task<void> loadConfig() override { co_return; }
        QCoro::Task<PrintResult> printProductLabel(ProductLabelConfig) override
        {
            ++calls;
            QFuture<void> wait = release.future();
            // Keeps the print suspended until the test finishes the promise, which leaves time to
            // destroy the cubit in between.
            co_await wait;
            co_return PrintResult{.success = true, .attempts = 1};
        }
        QPromise<void> release;
        int calls = 0;
    };
    auto held = std::make_shared<HeldService>();
    // The promise is marked as started before its future is handed out, as QPromise expects.
    held->release.start();
    auto cubit = std::make_unique<ProductLabelCubit>(held, &prefs);
    cubit->loadLabelData(labelContent(QStringLiteral("A1")));
    bool finished = false;
    // The coroutine reaches finished through the lambda object, so run has to stay alive until it
    // ends; a temporary lambda would be gone by then. The cubit comes as a parameter, which is
    // copied into the coroutine, and is not touched after the await.
    auto run = [&finished](ProductLabelCubit *c) -> QCoro::Task<> {
        co_await c->printLabel();
        finished = true;
    };
    // A QCoro task starts running at once and goes on until the service waits, so the printing
    // state can be checked on the next line. The task is kept in a variable for the rest of the
    // test.
    QCoro::Task<> task = run(cubit.get());
    ASSERT_EQ(cubit->state().status, ProductLabelStatus::printing);
    // Close and destroy while the print is still waiting: when it resumes, it must not use the
    // cubit any more.
    cubit->close();
    cubit.reset();
    held->release.finish();
    // Becomes true only if printLabel itself returned, so the run ends properly instead of hanging
    // or throwing.
    EXPECT_TRUE(testing::waitUntil([&finished] { return finished; }));
    EXPECT_EQ(held->calls, 1);
}

TEST_F(ProductLabelCubitTest, TheStoredDesignReadsToleratesUnknownSizesAndRejectsWrongKindsWhole)
{
    auto cubit = holder();
    // An unknown size name falls back to size50x80, and the barcode type next to it is still read.
    prefs.setValue(ProductLabelCubit::configKey, QStringLiteral(R"({"size":"size99","barcodeType":"ean13"})"));
    await(cubit->loadConfig());
    EXPECT_EQ(cubit->state().config.size, LabelSize::size50x80);
    EXPECT_EQ(cubit->state().config.barcodeType, BarcodeLabelType::ean13);

    const ProductLabelConfig before = cubit->state().config;
    // The size is valid but showPrice is a string instead of a boolean. The whole design is
    // refused, so size32x19 must not slip in on its own.
    prefs.setValue(ProductLabelCubit::configKey, QStringLiteral(R"({"size":"size32x19","showPrice":"yes"})"));
    testing::LogCapture log;
    await(cubit->loadConfig());
    EXPECT_EQ(cubit->state().config, before);
    EXPECT_EQ(log.linesContaining(QStringLiteral("[LabelCubit] Failed to load config: ")).size(), 1);

    // Text that is not JSON at all also leaves the current design in place, and loadConfig does
    // not throw.
    prefs.setValue(ProductLabelCubit::configKey, QStringLiteral("{not json"));
    await(cubit->loadConfig());
    EXPECT_EQ(cubit->state().config, before);
}

TEST_F(ProductLabelCubitTest, UpdatingTheDesignEmitsThenStoresTheStoredFieldsOnly)
{
    auto cubit = holder();
    ProductLabelConfig next = design(BarcodeLabelType::code128);
    next.size = LabelSize::size38x25;
    // Barcode data, price text and product name belong to a single print, so they are set here to
    // prove that they stay out of the stored design.
    next.barcodeData = QStringLiteral("SHOULD-NOT-STORE");
    next.priceText = QStringLiteral("$1");
    next.productName = QStringLiteral("Tea");
    // Starts as true so that the check fails if no state is emitted at all.
    bool storedBeforeEmit = true;
    QObject::connect(cubit.get(), &ProductLabelCubit::stateChanged, cubit.get(),
                     [&] { storedBeforeEmit = prefs.contains(ProductLabelCubit::configKey); });
    cubit->updateConfig(next);
    // The state goes out before the design is stored, so listeners must not expect to find it in
    // the preferences yet.
    EXPECT_FALSE(storedBeforeEmit);
    EXPECT_EQ(cubit->state().config.size, LabelSize::size38x25);
    // The write may finish after updateConfig returns, hence the wait.
    ASSERT_TRUE(testing::waitUntil([this] { return prefs.contains(ProductLabelCubit::configKey); }));
    const QJsonObject stored =
        QJsonDocument::fromJson(prefs.string(ProductLabelCubit::configKey).toUtf8()).object();
    // The number of stored fields is fixed here; adding or removing one in the stored design means
    // changing it.
    EXPECT_EQ(stored.size(), 28);
    EXPECT_FALSE(stored.contains(QStringLiteral("barcodeData")));
    EXPECT_FALSE(stored.contains(QStringLiteral("priceText")));
    EXPECT_FALSE(stored.contains(QStringLiteral("productName")));
    EXPECT_EQ(stored.value(QStringLiteral("size")).toString(), QStringLiteral("size38x25"));
}

TEST_F(ProductLabelCubitTest, LoadingAProductResetsThePrintOutcome)
{
    auto cubit = holder();
    cubit->loadLabelData(labelContent(QStringLiteral("A1")));
    await(cubit->printLabel());
    // Without a successful print first, the reset below would prove nothing.
    ASSERT_TRUE(cubit->state().isPrintSuccess);
    cubit->loadProduct(labelProduct(true, std::nullopt));
    EXPECT_EQ(cubit->state().status, ProductLabelStatus::idle);
    EXPECT_FALSE(cubit->state().isPrintSuccess);
    // The product has variants and no barcode, so its SKU ends up on the label.
    EXPECT_EQ(cubit->state().labelData->barcode, QStringLiteral("TS-01"));
}

TEST_F(ProductLabelCubitTest, ThreeCopiesOfATsplLabelReachThePrinterAsThreeJobs)
{
    testing::useLoopbackPrinterAddress();
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    testing::RecordedPauses pauses;
    auto manager = std::make_shared<PrinterManager>(testing::quickOptions(pauses));
    auto repository = std::make_shared<testing::FakeProfileRepository>();
    auto printer = std::make_shared<ThermalPrinterService>(repository, PrinterProfile::label, manager, &prefs);
    PrinterConfig config = testing::labelPrinter(PrinterLanguage::tsc);
    // The port is taken from the sink, so the sink must have been started by now.
    config.port = sink.port();
    printer->updateConfig(config);
    // The cubit makes the service load its config at the start of a run, so the settings are saved
    // as well as set.
    await(printer->saveConfig());

    ProductLabelCubit cubit(printer, &prefs);
    cubit.updateConfig(design(BarcodeLabelType::code128));
    cubit.loadLabelData(labelContent(QStringLiteral("TEA-001"), 1.25));
    await(cubit.printLabels(3));
    EXPECT_EQ(cubit.state().status, ProductLabelStatus::success);
    EXPECT_TRUE(cubit.state().isPrintSuccess);
    // Each copy is a job of its own; the printer's readiness probes carry no bytes.
    const auto labels = [&sink] {
        // Builds the list anew on each call, because jobs keep arriving while the test waits.
        QList<QByteArray> out;
        for (const QByteArray &job : sink.jobs()) {
            if (!job.isEmpty())
                out.append(job);
        }
        return out;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return labels().size() == 3; }));
    // Each job asks for one label once. Copies folded into a single job, or repeated within one,
    // would fail the count of jobs or of PRINT commands.
    for (const QByteArray &job : labels())
        EXPECT_EQ(job.count("PRINT 1,1"), 1);
}

} // namespace
} // namespace zv
