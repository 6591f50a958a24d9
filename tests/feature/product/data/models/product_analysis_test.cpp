/*
 * Follows a product image analysis from raw server bytes to the data offered for the product form.
 * The first tests feed the frame splitter and the parsers directly. The fixture tests then
 * register scripted answers with startJob() and streamJob(), subscribe through listen() and wait
 * until the collected Seen is done; the routes must be in place before listen(), since that begins
 * the requests. The expected path is a started job, then its event stream, then polling if the
 * stream gives no terminal event. The final tests cover the result model and what it passes on as
 * a patch and as suggestions.
 */
#include "../product_repository_fixture.h"

#include "feature/product/data/models/product_analysis_model.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeChunk;
using testing::FakeResponse;
using testing::obj;

// What a listener saw of one analysis.
struct Seen {
    // A failed analysis sets both `error` and `done`, so a test can wait for `done` whatever the
    // outcome and then look at the rest.
    QList<AnalysisProgress> events;
    QString error;
    bool done = false;
};

class ProductAnalysisTest : public testing::ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        image = PickedFile{writeFile(QStringLiteral("mug.png"), QByteArray("\x89PNG", 4)), QStringLiteral("mug.png")};
    }
    // The default answer carries job_id at the top level. Another test wraps it in "data", and
    // both forms must be understood.
    void startJob(const QJsonValue &answer = QJsonObject{{QStringLiteral("job_id"), QStringLiteral("job-1")}})
    {
        service.on(QStringLiteral("POST"), QStringLiteral("products/analyze"), FakeResponse::ok(answer));
    }
    // With `drop` the connection breaks off after the chunks instead of ending normally.
    void streamJob(const QList<FakeChunk> &chunks, bool drop = false)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1/stream"),
                   FakeResponse::stream(chunks, drop));
    }
    // The callbacks share ownership of the Seen, so one that fires late still writes to a live
    // object. The subscription is kept in the fixture to let a test cancel it.
    std::shared_ptr<Seen> listen()
    {
        auto seen = std::make_shared<Seen>();
        subscription = repo->analyzeProductImageStream(image).listen(
            [seen](const AnalysisProgress &e) { seen->events.append(e); },
            [seen](const QString &message) { seen->error = message; }, [seen] { seen->done = true; });
        return seen;
    }
    static QList<AnalysisStage> stages(const Seen &seen)
    {
        QList<AnalysisStage> out;
        for (const AnalysisProgress &e : seen.events)
            out << e.stage;
        return out;
    }

    PickedFile image;
    StreamSubscription subscription;
};

// The blank line at the end is what completes a frame; text without it stays in the splitter.
QByteArray frame(const char *json)
{
    return "data: " + QByteArray(json) + "\n\n";
}

// Separates "no event" from "event of unknown stage". Several data lines are joined before
// parsing, so the JSON cut after "stage": still gives rag, and the space after "data:" is
// optional. Stage names are case-sensitive: "Completed" is an unknown stage, not the terminal one.
// A comment, an array, plain text or a frame without data gives no event at all.
TEST(SseFrames, FramesAreReadFromTheirDataLinesOnly)
{
    const struct {
        const char *frame;
        std::optional<AnalysisStage> stage;
    } cases[] = {
        {"event: progress\nid: 4\ndata: {\"stage\": \"vision\"}", AnalysisStage::vision},
        {"data: {\"stage\":\ndata: \"rag\"}", AnalysisStage::rag},
        {"data:{\"stage\": \"persist\"}", AnalysisStage::persist},
        {"data: {\"stage\": \"db_match\"}\r", AnalysisStage::dbMatch},
        {"data: {\"stage\": \"Completed\"}", AnalysisStage::unknown},
        {"data: {}", AnalysisStage::unknown},
        {": keep-alive", std::nullopt},
        {"data: [1, 2]", std::nullopt},
        {"data: working", std::nullopt},
        {"event: progress", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        const auto event = ProductRepositoryImpl::parseSseFrame(QString::fromUtf8(c.frame));
        ASSERT_EQ(event.has_value(), c.stage.has_value());
        if (event) {
            EXPECT_EQ(event->stage, *c.stage);
        }
    }
}

TEST(SseFrames, FramesAreCutAtBlankLinesAcrossChunksAndLettersStayWhole)
{
    SseFrameSplitter splitter;
    EXPECT_EQ(splitter.feed("data: a\n\ndata: b\n\n"), QStringList({QStringLiteral("data: a"), QStringLiteral("data: b")}));
    // One line break ends the data line but not the frame. The splitter must remember it, because
    // the second one arrives in the next call.
    EXPECT_TRUE(splitter.feed("data: c\n").isEmpty());
    EXPECT_EQ(splitter.feed("\n"), QStringList({QStringLiteral("data: c")}));

    // "ព" is E1 9E 96: its bytes arrive in two chunks.
    const QByteArray khmer = QStringLiteral("data: {\"message\": \"ព\"}\n\n").toUtf8();
    // The prefix takes 19 bytes, so the letter starts at index 19 and the cut falls at 20: E1 ends
    // the first chunk, 9E 96 open the second. Decoding each chunk by itself would turn the letter
    // into replacement characters.
    const qsizetype split = khmer.indexOf("\xe1") + 1;
    EXPECT_TRUE(splitter.feed(khmer.left(split)).isEmpty());
    const QStringList frames = splitter.feed(khmer.mid(split));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(ProductRepositoryImpl::parseSseFrame(frames[0])->message, QStringLiteral("ព"));
}

TEST(AnalysisJobState, StatesReadStageProgressAndResult)
{
    // Progress loses its fraction, 42.7 to 42, and a numeric error becomes text. A progress sent
    // as a string is ignored rather than converted, as the check further down shows.
    const AnalysisProgress p = ProductRepositoryImpl::parseJobState(
        obj(R"({"stage": "text_enhance", "progress": 42.7, "message": "Writing", "error": 3})"));
    EXPECT_EQ(p.stage, AnalysisStage::textEnhance);
    EXPECT_EQ(p.progress, 42);
    EXPECT_EQ(p.message, QStringLiteral("Writing"));
    EXPECT_EQ(p.error, QStringLiteral("3"));
    EXPECT_FALSE(ProductRepositoryImpl::parseJobState(obj(R"({"progress": "42"})")).progress);
    EXPECT_EQ(ProductRepositoryImpl::parseJobState(obj(R"({})")).stage, AnalysisStage::unknown);

    // The text "high" is no valid confidence, so the result cannot be read. The state then turns
    // from completed into failed and loses its progress of 100, which still gives the listener a
    // terminal event instead of an exception.
    const AnalysisProgress bad = ProductRepositoryImpl::parseJobState(
        obj(R"({"stage": "completed", "progress": 100, "result": {"confidence": "high"}})"));
    EXPECT_EQ(bad, (AnalysisProgress{AnalysisStage::failed, {}, {}, {}, QStringLiteral("Analysis completed but result parsing failed")}));
    const AnalysisProgress good =
        ProductRepositoryImpl::parseJobState(obj(R"({"stage": "completed", "result": {"confidence": 80}})"));
    ASSERT_TRUE(good.result);
    EXPECT_EQ(good.result->confidence, 80);
    // A result that is not an object is simply left out; it does not count as a parsing failure.
    EXPECT_FALSE(ProductRepositoryImpl::parseJobState(obj(R"({"stage": "completed", "result": "x"})")).result);
    EXPECT_EQ(toString(AnalysisStage::visionCached), QStringLiteral("AnalysisStage.visionCached"));
}

TEST_F(ProductAnalysisTest, TheJobIsStartedAsyncAndItsEventsForwardedUntilTheTerminalOne)
{
    startJob(obj(R"({"data": {"job_id": "job-1"}})"));
    // The first chunk holds two whole frames, and the next two split one frame inside the word
    // "vision". The persist frame comes after the terminal one and must not reach the listener.
    streamJob({{0, frame(R"({"stage": "preflight", "progress": 5})") + frame(R"({"stage": "rag"})")},
               {20, "data: {\"stage\": \"vis"},
               {20, "ion\", \"progress\": 42.7}\n\n"},
               {20, frame(R"({"stage": "completed", "progress": 100, "result": {"confidence": 70}})")},
               {20, frame(R"({"stage": "persist"})")}});
    const auto seen = listen();
    ASSERT_TRUE(testing::waitUntil([&] { return seen->done; }));
    // The queued event is not among the streamed frames: it is added once the job has been
    // started, which shifts the streamed events to indexes 1 to 4.
    EXPECT_EQ(stages(*seen), (QList<AnalysisStage>{AnalysisStage::queued, AnalysisStage::preflight, AnalysisStage::rag,
                                                   AnalysisStage::vision, AnalysisStage::completed}));
    EXPECT_EQ(seen->events[3].progress, 42);
    EXPECT_EQ(seen->events[4].result->confidence, 70);
    EXPECT_TRUE(seen->error.isEmpty());
    // A stream that reached its terminal event leaves no reason to ask for the job state.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1")), 0);

    const testing::FakeRequest start = service.requestsTo(QStringLiteral("POST"), QStringLiteral("products/analyze")).first();
    EXPECT_EQ(start.queryValue(QStringLiteral("async")), QStringLiteral("true"));
    ASSERT_EQ(start.parts.size(), 1);
    EXPECT_EQ(start.parts[0].name, QStringLiteral("image"));
    EXPECT_EQ(start.parts[0].fileName, QStringLiteral("mug.png"));
    const testing::FakeRequest stream =
        service.requestsTo(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1/stream")).first();
    EXPECT_EQ(stream.header("accept"), QByteArray("text/event-stream"));
}

TEST_F(ProductAnalysisTest, AKhmerLetterSplitBetweenStreamChunksArrivesWhole)
{
    startJob();
    const QByteArray bytes = frame(R"({"stage": "vision", "message": "កំពុងមើល"})");
    // The text before the message is plain ASCII, so this finds the first Khmer letter. Cutting
    // after two of its three bytes leaves a single byte for the next chunk.
    const qsizetype split = bytes.indexOf("\xe1") + 2;
    streamJob({{0, bytes.left(split)}, {30, bytes.mid(split)}, {30, frame(R"({"stage": "failed", "error": "No product"})")}});
    const auto seen = listen();
    ASSERT_TRUE(testing::waitUntil([&] { return seen->done; }));
    // Queued, vision and failed. A failure reported by the job arrives as an event with its own
    // error text.
    ASSERT_EQ(seen->events.size(), 3);
    EXPECT_EQ(seen->events[1].message, QStringLiteral("កំពុងមើល"));
    EXPECT_EQ(seen->events[2].error, QStringLiteral("No product"));
}

TEST_F(ProductAnalysisTest, AStartAnswerWithoutAJobIdFailsTheStream)
{
    startJob(obj(R"({"status": "queued", "n": 2})"));
    const auto seen = listen();
    ASSERT_TRUE(testing::waitUntil([&] { return seen->done; }));
    // Not even the queued event is sent, since there is no job to follow. The error quotes the
    // answer with its keys sorted, n before status.
    EXPECT_TRUE(seen->events.isEmpty());
    EXPECT_EQ(seen->error, QStringLiteral("analyze: backend did not return job_id (got: {n: 2, status: queued})"));

    service.on(QStringLiteral("POST"), QStringLiteral("products/analyze"), FakeResponse::failure(500, QStringLiteral("Vision down")));
    const auto refused = listen();
    ASSERT_TRUE(testing::waitUntil([&] { return refused->done; }));
    EXPECT_FALSE(refused->error.isEmpty());
}

TEST_F(ProductAnalysisTest, AStreamThatEndsOrDropsEarlyIsFollowedByPolling)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "ended");
        // Clears what the first pass left behind, so that the request count below starts from zero
        // for the dropped stream as well.
        service.clearRoutes();
        service.clearRequests();
        startJob();
        // The last frame lacks its blank line and is dropped.
        streamJob({{0, frame(R"({"stage": "vision"})")}, {10, "data: {\"stage\": \"completed\"}\n"}}, drop);
        // The 503 is survived without an event, and the next answer shows that a state may be
        // wrapped in "data". The third one is terminal, so the fourth must never be requested:
        // that makes three requests and the stages persist and completed.
        service.onSequence(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1"),
                           {FakeResponse::failure(503, QStringLiteral("busy")),
                            FakeResponse::ok(obj(R"({"data": {"stage": "persist", "progress": 90}})")),
                            FakeResponse::ok(obj(R"({"stage": "completed", "result": {"confidence": 61}})")),
                            FakeResponse::ok(obj(R"({"stage": "persist"})"))});
        const auto seen = listen();
        ASSERT_TRUE(testing::waitUntil([&] { return seen->done; }));
        EXPECT_EQ(stages(*seen), (QList<AnalysisStage>{AnalysisStage::queued, AnalysisStage::vision,
                                                       AnalysisStage::persist, AnalysisStage::completed}));
        EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1")), 3);
    }
}

TEST_F(ProductAnalysisTest, PollingStopsAtItsCapWithATimeOutEvent)
{
    // A stream that cannot be opened at all leads to polling too. The job stays at persist
    // forever, so nothing but the cap can end it.
    startJob();
    service.on(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1/stream"), FakeResponse::failure(404, QStringLiteral("No stream")));
    service.on(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1"), FakeResponse::ok(obj(R"({"stage": "persist"})")));
    const auto seen = listen();
    ASSERT_TRUE(testing::waitUntil([&] { return seen->done; }, 60000));
    // One queued event, one per poll even though the state repeats, and the time-out event: 1 +
    // 150 + 1 = 152.
    ASSERT_EQ(seen->events.size(), 1 + 150 + 1);
    EXPECT_EQ(seen->events.last(),
              (AnalysisProgress{AnalysisStage::failed, {}, {}, {}, QStringLiteral("Analysis job timed out (polling cap reached)")}));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1")), 150);
    // At this default, 150 polls take 300 seconds, which the 60 seconds waited above would not
    // cover; the test relies on the fixture's repository polling faster.
    EXPECT_EQ(ProductRepositoryImpl::defaultPollIntervalMs, 2000);
}

TEST_F(ProductAnalysisTest, ACancelledListenerHearsNothingMoreAndPollingStops)
{
    startJob();
    service.on(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1/stream"), FakeResponse::failure(404, QStringLiteral("No stream")));
    service.on(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1"), FakeResponse::ok(obj(R"({"stage": "persist"})")));
    const auto seen = listen();
    // Three events mean queued and at least two polls, so the cancel falls in the middle of
    // polling.
    ASSERT_TRUE(testing::waitUntil([&] { return seen->events.size() >= 3; }));
    subscription.cancel();
    const qsizetype heard = seen->events.size();
    const int polls = service.countOf(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1"));
    testing::spinFor(200);
    EXPECT_EQ(seen->events.size(), heard);
    // Allows one more request, which may have been under way when the subscription was cancelled.
    EXPECT_LE(service.countOf(QStringLiteral("GET"), QStringLiteral("products/analyze/jobs/job-1")), polls + 1);
    // Cancelling is not completion, so the done callback stays silent.
    EXPECT_FALSE(seen->done);
}

TEST_F(ProductAnalysisTest, AStreamServesOneListener)
{
    startJob();
    Stream<AnalysisProgress> stream = repo->analyzeProductImageStream(image);
    // The first listener is cancelled at once, yet the stream stays used up: the second listen()
    // throws instead of starting another analysis.
    stream.listen([](const AnalysisProgress &) {}).cancel();
    EXPECT_THROW(stream.listen([](const AnalysisProgress &) {}), std::logic_error);
}

// Fractions are cut off: 75.9 gives 75 and the title's score 72.9 gives 72. A suggestion without
// its own score takes the overall 75, as the plain description string does. An alt text with an
// empty value is dropped despite its 90, and blanks between the commas of the keywords are
// skipped.
TEST(ProductAnalysisResult, SeoSuggestionsAreReadFromTheirManySpellings)
{
    const ProductAnalysisResult r = ProductAnalysisResult::fromJson(obj(R"({
        "confidence": 75.9, "processing_time_ms": 1200.5, "analysis_id": "a1",
        "auto_fill": {"name": " Mug ", "tags": ["mug", 3]},
        "seo": {"title": {"text": " Ceramic mug ", "score": 72.9}, "metaDescription": "Hand made",
                "alt": {"value": "", "confidence": 90}, "keywords": "a, b, , c ", "seo_tags": [{"title": "kitchen"}, 5, "  "]},
        "extracted": {"colors": [{"name": "white", "percentage": 60}, {"hex": "#ff0000"}], "ocr_text": "Kampot"}})"));
    EXPECT_EQ(r.confidence, 75);
    EXPECT_EQ(r.processingTimeMs, 1200);
    EXPECT_EQ(r.seo.title, (AiTextSuggestion{QStringLiteral("Ceramic mug"), 72}));
    EXPECT_EQ(r.seo.description, (AiTextSuggestion{QStringLiteral("Hand made"), 75}));
    EXPECT_FALSE(r.seo.altText);
    EXPECT_EQ(r.seo.keywords, (QList<AiTextSuggestion>{{QStringLiteral("a"), 75}, {QStringLiteral("b"), 75}, {QStringLiteral("c"), 75}}));
    // The number 5 is skipped among the SEO tags, while the 3 among the auto-fill tags becomes the
    // text "3".
    EXPECT_EQ(r.seo.tags, (QList<AiTextSuggestion>{{QStringLiteral("kitchen"), 75}}));
    EXPECT_EQ(r.autoFill.tags, QStringList({QStringLiteral("mug"), QStringLiteral("3")}));
    ASSERT_EQ(r.extracted.colors.size(), 2);
    // A colour that comes with a name but no hex value gets black as its hex.
    EXPECT_EQ(r.extracted.colors[0], (DetectedColor{QStringLiteral("#000000"), 60, QStringLiteral("white")}));
    EXPECT_EQ(r.extracted.ocrText, QStringLiteral("Kampot"));

    // Wrong types throw here instead of being ignored. parseJobState() relies on this to turn an
    // unreadable result into a failed event.
    for (const char *wrong : {R"({"confidence": "90"})", R"({"auto_fill": {"name": 5}})", R"({"auto_fill": {"tags": "a"}})",
                              R"({"extracted": {"colors": ["red"]}})", R"({"analysis_id": 4})"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(ProductAnalysisResult::fromJson(obj(wrong)), std::runtime_error);
    }
}

TEST(ProductAnalysisResult, WithoutSeoTheSuggestionsComeFromTheAutoFill)
{
    const ProductAnalysisResult r = ProductAnalysisResult::fromJson(obj(R"({"confidence": 55,
        "auto_fill": {"name": "កែវ Glass", "tags": ["red", " ", "ceramic"]}})"));
    // With no SEO part, the name serves as title and the tags as keywords, all with the overall
    // confidence of 55. The blank tag is left out of the keywords.
    EXPECT_EQ(r.seo.title, (AiTextSuggestion{QStringLiteral("កែវ Glass"), 55}));
    EXPECT_EQ(r.seo.keywords, (QList<AiTextSuggestion>{{QStringLiteral("red"), 55}, {QStringLiteral("ceramic"), 55}}));
    // The patch keeps the auto-fill tags as they came, blank one included. It holds no SEO fields,
    // because 55 is below the limit that the next test pins at 60.
    EXPECT_EQ(r.toProductDataPatch().toJson(), QStringLiteral(R"({"name":"កែវ Glass","tags":["red"," ","ceramic"]})").toUtf8());
    EXPECT_EQ(r.toSuggestionData().keys(), QStringList({QStringLiteral("seo_title"), QStringLiteral("seo_keywords")}));
}

// The limit applies to each text's own confidence, not to the overall 10: the title at 60 enters
// the patch and the description at 59 does not. Of the keywords only "mug" with 80 gets in, not
// "cup" with 40. The SEO tag has no score, inherits 10 and stays out.
TEST(ProductAnalysisResult, OnlyConfidentSeoTextsEnterThePatchButAllAreSuggested)
{
    const ProductAnalysisResult r = ProductAnalysisResult::fromJson(obj(R"({"confidence": 10,
        "auto_fill": {"description": "", "brand_id": "b1", "primary_category_id": "c1", "key_features": ["Handle"],
                      "specifications": {"volume_ml": 350}},
        "seo_suggestions": {"meta_title": {"value": "Mug", "confidence": 60}, "seo_description": {"value": "Cup", "confidence": 59},
                            "keywords": [{"value": "mug", "confidence": 80}, {"value": "cup", "confidence": 40}],
                            "tags": ["kitchen"]}})"));
    // The comparison is on bytes, so the order of the keys matters as well. The empty description
    // is left out, and the single primary category also fills category_ids.
    EXPECT_EQ(r.toProductDataPatch().toJson(),
              QByteArray(R"({"specifications":{"volume_ml":350},"features":["Handle"],"brand_id":"b1","primary_category_id":"c1",)"
                         R"("category_ids":["c1"],"seo_title":"Mug","seo_keywords":"mug"})"));
    // Suggestions are not filtered. For lists, `values` and `confidences` run in parallel, so 80
    // belongs to "mug" and 40 to "cup".
    EXPECT_EQ(r.toSuggestionData().toJson(),
              QByteArray(R"({"seo_title":{"confidence":60,"value":"Mug"},"seo_description":{"confidence":59,"value":"Cup"},)"
                         R"("seo_keywords":{"confidences":[80,40],"values":["mug","cup"]},"tags":{"confidences":[10],"values":["kitchen"]}})"));
}

} // namespace
} // namespace zv
