/*
 * Checks the rules behind the product creation page: what the first step demands, how prices in
 * dollars and riel are read and shown, which videos are accepted, and how analysis progress and
 * colours are chosen. Most tests run a table of inputs against a plain function. The video tests
 * write small files into a temporary folder and use a fake player, so they need no real clip or
 * codec.
 */
#include "feature/product/presentation/pages/create/create_rules.h"

#include "core/services/translator.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/presentation/pages/create/create_pricing_card.h"
#include "feature/product/presentation/pages/create/create_video_card.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using namespace create_page;

// Describes a file without creating it, which is enough for the first-step rules in this test.
PickedFile createRulesTestFile(const QString &name)
{
    return PickedFile{QStringLiteral("/tmp/") + name, name, 1000};
}

OrderedVariantMap createRulesTestData(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    OrderedVariantMap data;
    for (const auto &[key, value] : entries)
        data.insert(QString::fromLatin1(key), value);
    return data;
}

// One input with the three answers expected for it. They are kept apart because they can differ: a
// step may pass and still not allow saving.
struct CreateStepCase {
    const char *what;
    OrderedVariantMap data;
    QList<PickedFile> images;
    // The first failed rule in checking order; none means that the step passes.
    std::optional<QString> message;
    // The fields to highlight. This can be empty although a message is set, as in the case with
    // the cost of -0.5.
    QSet<QString> errors;
    bool canSave;
};

TEST(CreateStepRules, FirstStepReportsTheFirstFailedRuleAndEveryHighlight)
{
    CategoryModel category;
    category.id = QStringLiteral("cat-1");
    // The same photo serves as analysis_image_file and as an entry of images, because a picture
    // can reach the rules through either key or through the separate file list.
    const QVariant photo = QVariant::fromValue(createRulesTestFile(QStringLiteral("a.png")));
    const QList<CreateStepCase> cases = {
        {"nothing at all", {}, {}, QStringLiteral("product.create.validation.name_required"),
         {QStringLiteral("name"), QStringLiteral("images"), QStringLiteral("price"), QStringLiteral("category")}, false},
        {"a blank name and price 0",
         createRulesTestData({{"name", QStringLiteral("  ")}, {"selling_price", 0.0}}), {},
         QStringLiteral("product.create.validation.name_required"),
         {QStringLiteral("name"), QStringLiteral("images"), QStringLiteral("price"), QStringLiteral("category")}, false},
        {"an analysis photo counts as an image",
         createRulesTestData({{"name", QStringLiteral("Tea")}, {"analysis_image_file", photo}, {"selling_price", 2.5},
                              {"primary_category_id", QStringLiteral("cat-1")}}),
         {}, std::nullopt, {}, true},
        {"variants need no price",
         createRulesTestData({{"name", QStringLiteral("Shirt")}, {"hasVariants", true},
                              {"images", QVariantList{QStringLiteral("https://cdn/x.png")}},
                              {"selected_primary_category", QVariant::fromValue(category)}}),
         {}, std::nullopt, {}, true},
        {"a price held as text passes but does not allow saving",
         createRulesTestData({{"name", QStringLiteral("Tea")}, {"selling_price", QStringLiteral("12")},
                              {"primary_category_id", QStringLiteral("cat-1")}}),
         {createRulesTestFile(QStringLiteral("a.png"))}, std::nullopt, {}, false},
        {"price 0 fails after the image",
         createRulesTestData({{"name", QStringLiteral("Tea")}, {"selling_price", 0.0}}),
         {createRulesTestFile(QStringLiteral("a.png"))}, QStringLiteral("product.create.validation.selling_price_gt0"),
         {QStringLiteral("price"), QStringLiteral("category")}, false},
        {"a cost below 0 is refused after the selling price",
         createRulesTestData({{"name", QStringLiteral("Tea")}, {"selling_price", 2.5}, {"cost_price", -0.5},
                              {"primary_category_id", QStringLiteral("cat-1")}, {"images", QVariantList{photo}}}),
         {}, QStringLiteral("product.edit.pricing.price_negative"), {}, false},
        {"a blank category id is no category",
         createRulesTestData({{"name", QStringLiteral("Tea")}, {"selling_price", 1.0},
                              {"primary_category_id", QStringLiteral(" ")}, {"images", QVariantList{photo}}}),
         {}, QStringLiteral("product.create.validation.primary_category_required"), {QStringLiteral("category")}, false},
    };
    for (const CreateStepCase &c : cases) {
        // Adds the case's text to a failure, since the three checks are shared by the whole table.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(validateStep(0, c.data, c.images), c.message);
        EXPECT_EQ(step0FieldErrors(c.data, c.images), c.errors);
        EXPECT_EQ(canCreateNow(c.data, c.images), c.canSave);
    }
    // Only the first step holds the seller back.
    for (int step = 1; step < stepCount; ++step)
        EXPECT_EQ(validateStep(step, {}, {}), std::nullopt);
}

TEST(CreateStepRules, BusyLabelGivesTheUploadPercentage)
{
    EXPECT_EQ(busyLabel(std::nullopt), t("product.create.creating"));
    // 0.456 is 45.6 percent, which is rounded to 46 and not cut to 45.
    EXPECT_EQ(busyLabel(0.456), t("product.edit.saving.uploading", {{"pct", QStringLiteral("46")}}));
    // An unknown fraction counts as 0, and values outside 0 to 1 are held at the ends: 1.2 gives
    // 100 and -0.5 gives 0.
    const QList<std::pair<std::optional<double>, int>> cases = {{std::nullopt, 0}, {0.456, 46}, {1.2, 100}, {-0.5, 0}};
    for (const auto &[fraction, percent] : cases)
        EXPECT_EQ(percentOf(fraction), percent);
}

// The defaults describe a usable riel setup: 4100 riel to the dollar, rounded to steps of 100. A
// test then changes just the value it is about.
CurrencySettingsEntity createRulesSettings(SupportedCurrency input, double rate = 4100, int step = 100, bool khr = true)
{
    CurrencySettingsEntity s;
    s.priceInputCurrency = input;
    s.usdToKhrRate = rate;
    s.khrRoundingStep = step;
    s.khrEnabled = khr;
    return s;
}

// A price the field can read but nobody can mean is refused as typed.
TEST(CreatePriceInput, MoreThanTwoDecimalsOrAnAmountPastTheBoundIsRefused)
{
    using namespace price_input;
    const auto usd = createRulesSettings(SupportedCurrency::usd);
    const auto khr = createRulesSettings(SupportedCurrency::khr);
    // 2.750 passes because its third decimal is a zero, while 2.755 does not. The large amount is
    // refused with and without grouping commas, and abc is not refused here because it cannot be
    // read as a price at all.
    const struct {
        const char *typed;
        bool riel;
        bool refused;
    } cases[] = {{"2.755", false, true}, {"99999999999", false, true}, {"99,999,999,999", false, true},
                 {"2.75", false, false}, {"2.750", false, false},     {"10000000", false, false},
                 {"41000", true, false}, {"999999999999999", true, true}, {"abc", false, false}};
    for (const auto &c : cases)
        EXPECT_EQ(priceTextProblem(QString::fromLatin1(c.typed), c.riel ? khr : usd).has_value(), c.refused) << c.typed;
}

TEST(CreatePriceInput, ShowsAndReadsDollarsAndRiel)
{
    using namespace price_input;
    const auto usd = createRulesSettings(SupportedCurrency::usd);
    const auto khr = createRulesSettings(SupportedCurrency::khr);
    EXPECT_EQ(formatInputFromUsd(10, usd), QStringLiteral("10.00"));
    // The helper shows the other currency: 10 dollars times 4100 is 41,000 riel. It groups
    // thousands, while the input text below stays plain.
    EXPECT_EQ(helperFromUsd(10, usd), QStringLiteral("\u17DB41,000  (1 USD = 4100 \u17DB)"));
    EXPECT_EQ(formatInputFromUsd(10, khr), QStringLiteral("41000"));
    EXPECT_EQ(helperFromUsd(10, khr), QStringLiteral("$10.00  (1 USD = 4100 \u17DB)"));
    // 2050 riel rounds half away from zero to the 100 step.
    EXPECT_EQ(formatInputFromUsd(0.5, khr), QStringLiteral("2100"));
    // $10.50 is 43050 riel: the step rounds the half up, no step keeps it.
    EXPECT_EQ(formatInputFromUsd(10.5, khr), QStringLiteral("43100"));
    // A step of 0 turns the rounding off, so 10.5 times 4100 stays 43050.
    EXPECT_EQ(formatInputFromUsd(10.5, createRulesSettings(SupportedCurrency::khr, 4100, 0)), QStringLiteral("43050"));
    // Zero and no price both leave the input empty, and the helper for zero is absent too.
    EXPECT_EQ(formatInputFromUsd(0, usd), QString());
    EXPECT_EQ(formatInputFromUsd(std::nullopt, usd), QString());
    EXPECT_EQ(helperFromUsd(0, usd), std::nullopt);

    // A space between digits is skipped when reading.
    EXPECT_EQ(parseInputToUsd(QStringLiteral("1 234.5"), usd), 1234.5);
    // The text is read whole or not at all: the leading 12 is not taken on its own.
    EXPECT_EQ(parseInputToUsd(QStringLiteral("12abc"), usd), std::nullopt);
    // "," only between groups of three: a decimal comma never stores $15.
    EXPECT_EQ(parseInputToUsd(QStringLiteral("1,5"), usd), std::nullopt);
    // Riel become whole cents, rounded once: 41050 riel are $10.01, never $10.0121951...
    EXPECT_DOUBLE_EQ(*parseInputToUsd(QStringLiteral("41,050"), khr), 10.01);
    // The parser rounds a third decimal to whole cents; refusing such a text as typed is left to
    // priceTextProblem.
    EXPECT_EQ(parseInputToUsd(QStringLiteral("1.555"), usd), 1.56);
    EXPECT_EQ(parseInputToUsd(QStringLiteral("10000.5"), khr), std::nullopt); // riel are whole
    // A rate of 0 gives no price, since riel could not be divided by it.
    EXPECT_EQ(parseInputToUsd(QStringLiteral("41000"), createRulesSettings(SupportedCurrency::khr, 0)), std::nullopt);
}

TEST(CreatePriceInput, RielNeedsAnEnabledCurrencyWithAUsableRate)
{
    using namespace price_input;
    // Switching to riel takes both the enabled flag and a rate above 0; the next two lines take
    // away one of them at a time.
    EXPECT_TRUE(canToggle(createRulesSettings(SupportedCurrency::usd)));
    EXPECT_FALSE(canToggle(createRulesSettings(SupportedCurrency::usd, 4100, 100, false)));
    EXPECT_FALSE(canToggle(createRulesSettings(SupportedCurrency::usd, 0)));
    // Back to dollars is always possible.
    EXPECT_TRUE(canToggle(createRulesSettings(SupportedCurrency::khr, 0)));
    // The helper needs the riel amount, so it disappears under the same two conditions that block
    // the switch.
    EXPECT_EQ(helperFromUsd(10, createRulesSettings(SupportedCurrency::usd, 4100, 100, false)), std::nullopt);
    EXPECT_EQ(helperFromUsd(10, createRulesSettings(SupportedCurrency::usd, 0)), std::nullopt);
    // With riel chosen but no usable rate the input stays empty, because the dollar amount cannot
    // be converted.
    EXPECT_EQ(formatInputFromUsd(10, createRulesSettings(SupportedCurrency::khr, 0)), QString());
}

TEST(CreateCoinNumbers, ShowTheShortestFormWithAPointZeroForWholeNumbers)
{
    // A whole number keeps one decimal, 5.25 gets no extra zeros, and an invalid value gives an
    // empty text.
    EXPECT_EQ(coinNumberText(5.0), QStringLiteral("5.0"));
    EXPECT_EQ(coinNumberText(5.25), QStringLiteral("5.25"));
    EXPECT_EQ(coinNumberText(QVariant()), QString());
}

class CreateVideoFiles : public ::testing::Test {
protected:
    // Writes a real file, because the header check reads from disk. The file is closed when the
    // function returns, so the bytes are there for the caller.
    PickedFile write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return PickedFile{path, name, bytes.size()};
    }
    // The length is passed because the data holds zero bytes, at which a plain C string would end.
    // The literal is split before ftyp because f is a hex digit and would otherwise join the
    // escape.
    static QByteArray mp4Head() { return QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00", 16); }
    // Each test gets its own folder, which is removed together with the fixture.
    QTemporaryDir dir;
};

TEST_F(CreateVideoFiles, ExtensionSizeAndHeaderAreCheckedInThatOrder)
{
    // The extension is compared without regard to case.
    EXPECT_EQ(videoFileRefusal(write(QStringLiteral("clip.MP4"), mp4Head())), std::nullopt);
    // A name without a dot is taken as the extension itself, so mov passes here while clip fails
    // below.
    EXPECT_EQ(videoFileRefusal(write(QStringLiteral("mov"), mp4Head())), std::nullopt);
    // The header is good here, so the refusal can only come from the extension.
    EXPECT_EQ(videoFileRefusal(write(QStringLiteral("clip.mkv"), mp4Head())),
              QStringLiteral("Only MP4, MOV, and AVI videos are allowed."));
    EXPECT_EQ(videoFileRefusal(write(QStringLiteral("clip"), mp4Head())),
              QStringLiteral("Only MP4, MOV, and AVI videos are allowed."));
    PickedFile big = write(QStringLiteral("big.mp4"), mp4Head());
    // The size is taken from the record and not from the disk, so a tiny file can test the limit.
    // The limit itself is still allowed.
    big.size = maxVideoBytes;
    EXPECT_EQ(videoFileRefusal(big), std::nullopt);
    big.size = maxVideoBytes + 1;
    // One byte over the limit is refused, yet it is lost in rounding to one decimal, so the text
    // says 100.0MB.
    EXPECT_EQ(videoFileRefusal(big), QStringLiteral("Video is 100.0MB — maximum allowed is 100MB."));
    // Extension and size pass here, which leaves the header check to refuse a sound file named as
    // a video.
    EXPECT_EQ(videoFileRefusal(write(QStringLiteral("sound.avi"), QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16))),
              QStringLiteral("File type verification failed. Please choose a valid video file."));
}

TEST(CreateVideoHeader, RecognisesAviMp4AndMov)
{
    // RIFF alone is not enough, as sound files start with it too: the word after the size decides.
    // The 11-byte head begins like the first one but is too short.
    const QList<std::pair<QByteArray, bool>> cases = {
        {QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00", 16), true},
        {QByteArray("\x00\x00\x00\x14" "ftypqt  \x00\x00\x00\x00", 16), true},
        {QByteArray("RIFF\x24\x10\x00\x00" "AVI LIST", 16), true},
        {QByteArray("RIFF\x24\x10\x00\x00" "WAVEfmt ", 16), false},
        {QByteArray("\x00\x00\x00\x18" "ftypiso", 11), false},
        {QByteArray(16, 'x'), false},
    };
    for (const auto &[head, ok] : cases)
        EXPECT_EQ(verifyVideoHeaderBytes(head), ok) << head.toHex().constData();
    // A file that cannot be opened counts as not verified instead of raising an error.
    EXPECT_FALSE(verifyVideoHeader(PickedFile{QStringLiteral("/nonexistent/clip.mp4"), QStringLiteral("clip.mp4"), {}}));
}

// A player that answers every load as told.
class CreateRulesFakePlayback final : public VideoPlayback {
public:
    explicit CreateRulesFakePlayback(bool ok) : m_ok(ok) {}
    // Reports the result before load returns, so the listener must be connected before it calls
    // load.
    void load(const VideoSource &) override { Q_EMIT loadFinished(m_ok, m_ok ? QString() : QStringLiteral("codec")); }
    bool isLoaded() const override { return m_ok; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 1000; }
    qreal aspectRatio() const override { return 1.6; }
    void play() override {}
    void pause() override {}
    QWidget *takeView() override { return nullptr; }

private:
    bool m_ok;
};

TEST_F(CreateVideoFiles, AFileThePlayerCannotOpenIsRefused)
{
    // This file passes the extension, size and header checks, so a refusal below comes from the
    // player.
    const PickedFile file = write(QStringLiteral("clip.mp4"), mp4Head());
    // Gives back a function that makes a new player on each call. The inner lambda copies ok,
    // because the parameter is gone by the time the function runs.
    const auto factory = [](bool ok) -> VideoPlaybackFactory {
        return [ok] { return std::make_unique<CreateRulesFakePlayback>(ok); };
    };
    QObject owner;
    EXPECT_EQ(testing::await(validateVideo(&owner, file, factory(true))), std::nullopt);
    // The player's own error text, codec, is not passed on; the seller gets a fixed message.
    EXPECT_EQ(testing::await(validateVideo(&owner, file, factory(false))),
              QStringLiteral("Unable to read video duration. Please select another video."));
}

TEST(CreateAnalysisRules, ActiveRowFollowsTheStage)
{
    // Several stages share a row, and completed gives 4, one past the last working row. No
    // progress, failed and unknown fall back to row 0.
    const QList<std::pair<std::optional<AnalysisStage>, int>> cases = {
        {std::nullopt, 0},
        {AnalysisStage::queued, 0},
        {AnalysisStage::preflight, 1},
        {AnalysisStage::rag, 1},
        {AnalysisStage::visionCached, 1},
        {AnalysisStage::textEnhance, 2},
        {AnalysisStage::singleStage, 2},
        {AnalysisStage::dbMatch, 3},
        {AnalysisStage::persist, 3},
        {AnalysisStage::completed, 4},
        {AnalysisStage::failed, 0},
        {AnalysisStage::unknown, 0},
    };
    for (const auto &[stage, row] : cases) {
        // Left empty for the case without a stage, which tests missing progress and not a progress
        // with a default stage.
        std::optional<AnalysisProgress> progress;
        if (stage)
            progress = AnalysisProgress{*stage};
        EXPECT_EQ(activeStep(progress), row) << (stage ? toString(*stage).toStdString() : "none");
    }
}

TEST(CreateAnalysisRules, HexTextsAndConfidenceBands)
{
    // Six digits hold no alpha, so the colour is made fully opaque.
    EXPECT_EQ(hexToColor(QStringLiteral("#1E88E5")), QColor(0x1E, 0x88, 0xE5, 0xFF));
    // With eight digits the first two are the alpha: 80 gives 0x80 and FF0000 is the red.
    EXPECT_EQ(hexToColor(QStringLiteral("80FF0000")), QColor(0xFF, 0, 0, 0x80));
    // Three digits read as 0xFFF00: no alpha left.
    EXPECT_EQ(hexToColor(QStringLiteral("#F00")).alpha(), 0);
    // A text that is not a hex number gives a fixed grey, and a single wrong digit, as in the next
    // line, is enough for that.
    EXPECT_EQ(hexToColor(QStringLiteral("blue")), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(hexToColor(QStringLiteral("#12G456")), QColor(0x9E, 0x9E, 0x9E));
    const QColor error(Qt::red);
    // Both limits belong to the upper band: 70 is green and 69 orange, 40 is still orange, and 39
    // gets the error colour passed in by the caller.
    EXPECT_EQ(confidenceColor(70, error), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(confidenceColor(69, error), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(confidenceColor(40, error), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(confidenceColor(39, error), error);
}

} // namespace
} // namespace zv
