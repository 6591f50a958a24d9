/*
 * Tests how a video tile turns a source string into something playable, and how the players and
 * streams beneath it behave. For a server path with a token the tile first asks the video API for
 * a signed address, then hands a player that address or, failing that, the endpoint with its
 * bearer header. Many tile tests replace the player with FakePlayback, which records each source,
 * and let FakeService act as the server, so they can check requests, headers and error texts.
 * Others run the real media player and accept machines whose backend cannot decode the clip.
 */
#include "shared/widgets/app_video_tile.h"

#include "shared/widgets/bearer_stream_device.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zv;
using zv::testing::FakeResponse;
using zv::testing::FakeService;
using zv::testing::waitUntil;

namespace {

// A player that remembers what it was asked to open and answers as told.
class FakePlayback final : public VideoPlayback {
public:
    // A value makes load() fail with that text, nullopt makes it succeed.
    explicit FakePlayback(std::optional<QString> failure) : m_failure(std::move(failure)) {}
    void load(const VideoSource &source) override
    {
        sources.append(source);
        // Answers from inside load(), the hardest case for the tile.
        if (m_failure) {
            Q_EMIT loadFinished(false, *m_failure);
        } else {
            // Set before the signal, because a receiver may ask isLoaded() from inside it.
            m_loaded = true;
            Q_EMIT loadFinished(true, QString());
        }
    }
    bool isLoaded() const override { return m_loaded; }
    bool isPlaying() const override { return m_playing; }
    // 1 minute 23 seconds, which the badge is expected to show as 01:23.
    qint64 durationMs() const override { return 83'000; }
    // Differs from 16:9, so a tile that has taken over the video's ratio can be told from one
    // still using the default.
    qreal aspectRatio() const override { return 4.0 / 3.0; }
    void play() override
    {
        // The state changes before the signal, so a listener that reads isPlaying() sees the new
        // value.
        m_playing = true;
        Q_EMIT changed();
    }
    void pause() override
    {
        m_playing = false;
        Q_EMIT changed();
    }
    QWidget *takeView() override { return new QLabel(QStringLiteral("picture")); }

    // Shared by all instances, because the tile creates its players itself and a test has no
    // pointer to one that was discarded. SetUp empties it so that nothing carries over from the
    // previous test.
    static inline QList<VideoSource> sources;

private:
    std::optional<QString> m_failure;
    bool m_loaded = false;
    bool m_playing = false;
};

class VideoTileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePlayback::sources.clear();
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(service.start());
        base = service.origin() + QStringLiteral("/x/api/v1/");
    }

    std::unique_ptr<AppVideoTile> tile(const std::optional<QString> &url, const std::optional<QString> &token,
                                       std::function<void()> onFullScreen = {})
    {
        VideoTileDeps deps;
        // Runs each time the tile wants a player. It counts the call and uses up one entry of
        // failures, so with a single entry the first player fails and the second succeeds. It
        // captures the fixture, which outlives the tiles made in a test body.
        deps.playback = [this] {
            ++created;
            return std::make_unique<FakePlayback>(failures.isEmpty() ? std::nullopt : std::optional(failures.takeFirst()));
        };
        deps.network = &network;
        // Read when the tile is made, so a test can point base at another server before calling
        // this.
        deps.videoApiBaseUrl = base;
        auto t = std::make_unique<AppVideoTile>(url, std::nullopt, 12, std::move(onFullScreen), token, nullptr, deps);
        t->resize(320, 180);
        t->show();
        return t;
    }

    // Not loading is not enough by itself, since that could also hold before a load has begun.
    static bool settled(const AppVideoTile &t) { return !t.isLoading() && (t.isReady() || t.error()); }
    QString lookupPath() const { return QStringLiteral("/x/api/v1/images/videos/file/store/abc.mp4"); }

    FakeService service;
    // Handed to tiles as a raw pointer, so it has to outlive them; as a fixture member it does.
    QNetworkAccessManager network;
    QString base;
    QStringList failures;
    int created = 0;
};

TEST_F(VideoTileTest, SourcesThatCannotPlayShowTheirErrorWithoutARequest)
{
    struct Case {
        std::optional<QString> url;
        QString text;
    };
    // Blank text counts as missing, just like no value at all. The relative path uploads/a.mp4 is
    // refused, although store/abc.mp4 is accepted in the tests below.
    for (const Case &c : {Case{std::nullopt, QStringLiteral("Missing video source")},
                          Case{QStringLiteral("   "), QStringLiteral("Missing video source")},
                          Case{QStringLiteral("ftp://x/y.mp4"), QStringLiteral("Invalid video URL")},
                          Case{QStringLiteral("uploads/a.mp4"), QStringLiteral("Invalid video URL")}}) {
        SCOPED_TRACE(c.url.value_or(QStringLiteral("<none>")).toStdString());
        auto t = tile(c.url, QStringLiteral("tok"));
        ASSERT_TRUE(waitUntil([&] { return settled(*t); }));
        EXPECT_EQ(t->errorText(), c.text);
        EXPECT_EQ(t->findChild<QLabel *>(QStringLiteral("videoTileErrorText"))->text(), c.text);
        EXPECT_TRUE(t->findChild<QPushButton *>(QStringLiteral("video_tile_retry"))->isVisible());
    }
    // Neither a lookup nor a player may be spent on a source that cannot play.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(created, 0);
}

TEST_F(VideoTileTest, AServerPathWithATokenAsksForTheSignedAddressAndPlaysItWithoutTheToken)
{
    // The fake player does not fetch the signed address, so nothing has to listen there.
    zv::testing::serveVideoLookup(service, lookupPath(),
                                  QJsonObject{{QStringLiteral("data"),
                                               QJsonObject{{QStringLiteral("signedUrl"),
                                                            QStringLiteral("http://127.0.0.2:%1/s.mp4").arg(service.port())}}}});
    // A bare token gets the Bearer prefix; one that already carries it is sent unchanged, not as
    // "Bearer Bearer abc".
    for (const auto &[token, sent] : {std::pair{QStringLiteral("tok"), QByteArray("Bearer tok")},
                                      std::pair{QStringLiteral("Bearer abc"), QByteArray("Bearer abc")}}) {
        SCOPED_TRACE(token.toStdString());
        // Both lists are emptied for each round, since the size checks below expect exactly one
        // entry.
        service.clearRequests();
        FakePlayback::sources.clear();
        auto t = tile(QStringLiteral("/store/abc.mp4"), token);
        ASSERT_TRUE(waitUntil([&] { return settled(*t); }));
        ASSERT_EQ(service.requests().size(), 1);
        const auto lookup = service.requests().first();
        EXPECT_EQ(lookup.path, lookupPath());
        EXPECT_EQ(lookup.queryValue(QStringLiteral("expires_in")), QStringLiteral("600"));
        EXPECT_EQ(lookup.header("Authorization"), sent);
        EXPECT_EQ(lookup.header("Accept"), QByteArray("application/json, text/plain, */*"));
        ASSERT_EQ(FakePlayback::sources.size(), 1);
        EXPECT_EQ(FakePlayback::sources.first().url, QUrl(QStringLiteral("http://127.0.0.2:%1/s.mp4").arg(service.port())));
        // A signed address carries its own permission, so the token is not sent along with it.
        EXPECT_TRUE(FakePlayback::sources.first().headers.isEmpty());
        EXPECT_TRUE(t->isReady());
    }
}

TEST_F(VideoTileTest, WithoutATokenTheEndpointPlaysDirectlyAndAFailedLookupKeepsTheBearer)
{
    // With no token the tile skips the lookup and gives the player the endpoint itself.
    // FakePlayback does not fetch it, hence no request at all.
    auto anonymous = tile(QStringLiteral("store/abc.mp4"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return settled(*anonymous); }));
    EXPECT_TRUE(service.requests().isEmpty());
    ASSERT_EQ(FakePlayback::sources.size(), 1);
    EXPECT_EQ(FakePlayback::sources[0].url.path(), lookupPath());
    EXPECT_TRUE(FakePlayback::sources[0].headers.isEmpty());

    // An empty object holds no signed address. The tile then falls back to the endpoint and passes
    // the bearer header on to the player.
    zv::testing::serveVideoLookup(service, lookupPath(), QJsonObject{});
    auto signedIn = tile(QStringLiteral("store/abc.mp4"), QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([&] { return settled(*signedIn); }));
    ASSERT_EQ(FakePlayback::sources.size(), 2);
    EXPECT_EQ(FakePlayback::sources[1].url.path(), lookupPath());
    EXPECT_EQ(FakePlayback::sources[1].headers,
              (HttpHeaders{{QByteArray("Authorization"), QByteArray("Bearer tok")}}));
}

TEST_F(VideoTileTest, TheTokenNeverLeavesTheVideoOrigin)
{
    FakeService other;
    ASSERT_TRUE(other.start());
    // The same path shape as the video API but on another port, which makes it another origin:
    // scheme, host and port all have to match.
    zv::testing::serveVideoLookup(other, QStringLiteral("/x/api/v1/images/videos/file/a.mp4"), QJsonObject{});
    const QString elsewhere = other.origin() + QStringLiteral("/x/api/v1/images/videos/file/a.mp4");
    auto t = tile(elsewhere, QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([&] { return settled(*t); }));
    ASSERT_EQ(other.requests().size(), 1) << "same host, other port";
    EXPECT_TRUE(other.requests().first().header("Authorization").isEmpty());
    EXPECT_TRUE(FakePlayback::sources.first().headers.isEmpty());

    // A lookup on the video origin that redirects to another origin loses the header there.
    zv::testing::RedirectServer redirect((other.origin() + QStringLiteral("/moved")).toUtf8());
    ASSERT_TRUE(redirect.start());
    other.on(QStringLiteral("GET"), QStringLiteral("/moved"), FakeResponse::body(200, QJsonObject{}));
    // Replaced before the tile is made, so the redirecting server now counts as the video origin
    // and may receive the token on the first hop.
    base = redirect.origin() + QStringLiteral("/x/api/v1/");
    auto redirected = tile(QStringLiteral("store/abc.mp4"), QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([&] { return settled(*redirected); }));
    ASSERT_EQ(redirect.heads().size(), 1);
    EXPECT_EQ(redirect.heads().first().headers.value("authorization"), QByteArray("Bearer tok"));
    ASSERT_EQ(other.countOf(QStringLiteral("GET"), QStringLiteral("/moved")), 1);
    EXPECT_TRUE(other.requestsTo(QStringLiteral("GET"), QStringLiteral("/moved")).first().header("Authorization").isEmpty());
}

TEST_F(VideoTileTest, TheStreamedVideoFollowsRedirectsAndDropsTheBearerOffOrigin)
{
    FakeService other;
    ASSERT_TRUE(other.start());
    const QByteArray clip = zv::testing::tinyMjpegAvi();
    zv::testing::serveVideoFile(other, QStringLiteral("/clip.avi"), clip);
    zv::testing::RedirectServer redirect((other.origin() + QStringLiteral("/clip.avi")).toUtf8());
    ASSERT_TRUE(redirect.start());

    // Used directly, without a tile or player, so that the bytes and the headers of both hops can
    // be checked exactly.
    BearerStreamDevice device(&network, QUrl(redirect.origin() + QStringLiteral("/v.avi")),
                              {{QByteArray("Authorization"), QByteArray("Bearer tok")}});
    QByteArray received;
    QObject::connect(&device, &QIODevice::readyRead, [&] { received += device.readAll(); });
    ASSERT_TRUE(waitUntil([&] { return device.isFinished(); }, 15000));
    // Picks up bytes that were still buffered when the device reported that it had finished.
    received += device.readAll();
    EXPECT_EQ(received, clip);
    EXPECT_TRUE(device.failure().isEmpty());
    EXPECT_EQ(redirect.heads().first().headers.value("authorization"), QByteArray("Bearer tok"));
    EXPECT_TRUE(other.requests().first().header("Authorization").isEmpty());
}

TEST_F(VideoTileTest, ALoadFailureShowsItsTextAndRetryLoadsAgain)
{
    // One entry: the first player fails and the one made by the retry succeeds.
    failures = {QStringLiteral("Exception: timeout")};
    auto t = tile(QStringLiteral("https://cdn.example.invalid/v/clip.mp4"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return settled(*t); }));
    // The leading "Exception: " is dropped and the tile's own prefix takes its place.
    EXPECT_EQ(t->errorText(), QStringLiteral("Failed to load video: timeout"));
    // A player that failed is let go, so the retry starts with a new one.
    EXPECT_EQ(t->playback(), nullptr);

    QTest::mouseClick(t->findChild<QPushButton *>(QStringLiteral("video_tile_retry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return t->isReady(); }));
    EXPECT_EQ(created, 2);
    EXPECT_FALSE(t->error());
    // 4:3 at 320 px wide is 240 px high.
    EXPECT_EQ(t->heightForWidth(320), 240) << "the video's own aspect ratio";
    auto *badge = t->findChild<QWidget *>(QStringLiteral("video_tile_badge"));
    EXPECT_EQ(badge->property("durationText").toString(), QStringLiteral("01:23"));
    EXPECT_EQ(badge->property("nameText").toString(), QStringLiteral("clip.mp4"));

    QTest::mouseClick(t->findChild<QWidget *>(QStringLiteral("video_tile_tap_area")), Qt::LeftButton);
    EXPECT_TRUE(t->playback()->isPlaying());
    EXPECT_FALSE(t->findChild<QWidget *>(QStringLiteral("video_tile_play"))->isVisible());
}

TEST_F(VideoTileTest, WithoutAPlayerTheTileShowsALoadFailureInsteadOfEndingTheProgram)
{
    VideoTileDeps deps;
    // The tile has to check what the factory returns: a null player must become a loadFailed
    // error, since calling load() on it would end the program.
    deps.playback = [] { return std::unique_ptr<VideoPlayback>(); };
    deps.network = &network;
    deps.videoApiBaseUrl = base;
    AppVideoTile t(QStringLiteral("https://cdn.example.invalid/v/clip.mp4"), std::nullopt, 12, {}, std::nullopt, nullptr,
                   deps);
    t.resize(320, 180);
    t.show();
    ASSERT_TRUE(waitUntil([&] { return settled(t); }));
    ASSERT_TRUE(t.error());
    EXPECT_EQ(t.error()->type, VideoTileErrorType::loadFailed);
    EXPECT_EQ(t.playback(), nullptr);
    EXPECT_TRUE(t.findChild<QPushButton *>(QStringLiteral("video_tile_retry"))->isVisible());
}

TEST_F(VideoTileTest, TheFullScreenButtonStandsOverTheLoadingPlaceholder)
{
    // The lambda is called on the spot and its result registered. A minute's delay keeps the
    // lookup open for the whole test, so the tile stays in its loading state.
    service.on(QStringLiteral("GET"), lookupPath(), [] {
        FakeResponse slow = FakeResponse::body(200, QJsonObject{});
        slow.delayMs = 60000;
        return slow;
    }());
    int fullScreens = 0;
    auto t = tile(QStringLiteral("store/abc.mp4"), QStringLiteral("tok"), [&fullScreens] { ++fullScreens; });
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    EXPECT_TRUE(t->isLoading());
    auto *button = t->findChild<QPushButton *>(QStringLiteral("video_tile_fullscreen"));
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(fullScreens, 1);
    // No video ratio is known yet, so the height is 320 * 9 / 16 = 180.
    EXPECT_EQ(t->heightForWidth(320), 180) << "16:9 until the video is ready";
    t.reset(); // a lookup still under way must not touch the gone tile
    // Runs the loop so that anything still queued for the destroyed tile would be delivered now.
    zv::testing::spinFor(50);
}

TEST_F(VideoTileTest, AChangedSourceReloadsButTheSameOneDoesNot)
{
    auto t = tile(QStringLiteral("https://cdn.example.invalid/a.mp4"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return t->isReady(); }));
    // Neither repeating the same source nor changing just the token may cause a reload, which
    // would create a second player.
    t->setSource(QStringLiteral("https://cdn.example.invalid/a.mp4"), std::nullopt);
    t->setAccessToken(QStringLiteral("new"));
    zv::testing::spinFor(20);
    EXPECT_EQ(created, 1);
    t->setSource(QStringLiteral("https://cdn.example.invalid/b.mp4"), std::nullopt);
    // Both conditions are needed: the tile was ready before, so isReady() alone could still be
    // true for the old player.
    ASSERT_TRUE(waitUntil([&] { return created == 2 && t->isReady(); }));
    EXPECT_EQ(FakePlayback::sources.last().url.fileName(), QStringLiteral("b.mp4"));
}

// Serves a clip from memory in small reads and remembers every thread that read it.
class RecordingStream final : public QIODevice {
public:
    RecordingStream(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        // The device opens itself, so it can be read as soon as the factory returns it.
        open(QIODevice::ReadOnly);
    }
    // Makes it behave like a network stream, which cannot seek.
    bool isSequential() const override { return true; }
    // QIODevice keeps a read buffer of its own, so those bytes have to be added to the ones not
    // yet taken from m_bytes.
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_at >= m_bytes.size() && QIODevice::bytesAvailable() == 0; }

    // Returns a copy made under the lock, as a decoder thread may still be inserting.
    static QSet<QThread *> readers()
    {
        QMutexLocker lock(&s_mutex);
        return s_readers;
    }
    static void forget()
    {
        QMutexLocker lock(&s_mutex);
        s_readers.clear();
    }

protected:
    // Runs on whichever thread reads the device, so the current thread is noted before anything
    // else, even for a read that finds no data left.
    qint64 readData(char *data, qint64 maxSize) override
    {
        {
            QMutexLocker lock(&s_mutex);
            s_readers.insert(QThread::currentThread());
        }
        // -1 tells QIODevice that no more data will come; 0 would mean that none is available at
        // the moment.
        if (m_at >= m_bytes.size())
            return -1;
        // At most 4096 bytes a call: a 10000 byte clip takes reads of 4096, 4096 and 1808 when the
        // caller asks for enough.
        const qint64 n = std::min<qint64>({maxSize, 4096, m_bytes.size() - m_at});
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    static inline QMutex s_mutex;
    // Static, so the test can ask for it without a pointer to the stream; forget() clears what
    // earlier reads left behind.
    static inline QSet<QThread *> s_readers;
};

TEST(VideoPlaybackStreams, ARemoteClipIsNeverReadOnTheInterfaceThread)
{
    RecordingStream::forget();
    const QByteArray clip = zv::testing::tinyMjpegMp4();
    // The factory keeps its own copy of the clip and parents the stream to the owner it is passed,
    // which then deletes it.
    std::unique_ptr<VideoPlayback> playback = makeMediaPlaybackWith(
        [clip](const VideoSource &, QObject *owner) -> QIODevice * { return new RecordingStream(clip, owner); });
    // Empty until loadFinished arrives, so the same wait covers success and failure.
    std::optional<std::pair<bool, QString>> outcome;
    QObject::connect(playback.get(), &VideoPlayback::loadFinished,
                     [&outcome](bool ok, const QString &error) { outcome = std::pair{ok, error}; });
    playback->load(VideoSource{{}, QUrl(QStringLiteral("https://cdn.example.invalid/v/clip.mp4")), {}});
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
    // Checked before the skip below, because reading off the interface thread is required even
    // when the clip cannot be decoded.
    const QSet<QThread *> readers = RecordingStream::readers();
    EXPECT_FALSE(readers.isEmpty());
    EXPECT_FALSE(readers.contains(QCoreApplication::instance()->thread()));
    if (!outcome->first)
        GTEST_SKIP() << "no media backend here plays this clip: " << outcome->second.toStdString();
    // The duration may become known after the load has finished, so it gets its own wait.
    EXPECT_TRUE(waitUntil([&] { return playback->durationMs() > 0; }, 30000));
    EXPECT_NEAR(double(playback->durationMs()), 3000.0, 300.0);
}

TEST_F(VideoTileTest, AStreamedClipLoadsWhileTheTileKeepsAnsweringAndAFailedOneShowsItsError)
{
    // The lookup finds no signed address, so the clip is streamed from the endpoint with the bearer.
    FakeResponse slow;
    slow.raw = zv::testing::tinyMjpegMp4();
    slow.json = QJsonValue(QJsonValue::Undefined);
    slow.contentType = "video/mp4";
    // Holds each answer back long enough for the loading state to be seen.
    slow.delayMs = 400;
    // Lookup and stream use the same path, so this one response serves both. The lookup receives
    // video bytes where it expects an address.
    service.on(QStringLiteral("GET"), lookupPath(), slow);
    VideoTileDeps deps;
    deps.playback = [] { return makeMediaPlayback(); };
    deps.network = &network;
    deps.videoApiBaseUrl = base;
    AppVideoTile t(QStringLiteral("store/abc.mp4"), std::nullopt, 12, {}, QStringLiteral("tok"), nullptr, deps);
    t.resize(320, 180);
    t.show();
    // The first request is the lookup, the second the stream itself.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2; }));
    // The stream is under way: the tile shows its loading state and the loop goes on.
    EXPECT_TRUE(t.isLoading());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    // Five ticks of a 5 ms timer arrive only if the interface thread keeps returning to its event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 5; }));
    ASSERT_TRUE(waitUntil([&] { return settled(t); }, 60000));
    EXPECT_EQ(service.requests().last().header("Authorization"), QByteArray("Bearer tok"));
    if (t.error())
        EXPECT_NE(t.errorText(), QString()) << "a backend that cannot play the clip says so";

    // No response is registered for this path, so this load has to fail whatever the machine can
    // decode.
    t.setSource(QStringLiteral("store/gone.mp4"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return settled(t); }, 60000));
    ASSERT_TRUE(t.error());
    EXPECT_EQ(t.error()->type, VideoTileErrorType::loadFailed);
    EXPECT_TRUE(t.findChild<QPushButton *>(QStringLiteral("video_tile_retry"))->isVisible());
}

// The real player on a real clip; machines without a decoder for it skip.
TEST(VideoPlaybackSmoke, ATinyClipLoadsThroughThePlatformPlayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tiny.avi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zv::testing::tinyMjpegAvi(12, QSize(64, 48), 12));
    // Closing flushes the data, so the player finds the complete clip on disk.
    file.close();

    std::unique_ptr<VideoPlayback> playback = makeMediaPlayback();
    std::optional<std::pair<bool, QString>> outcome;
    QObject::connect(playback.get(), &VideoPlayback::loadFinished,
                     [&outcome](bool ok, const QString &error) { outcome = std::pair{ok, error}; });
    // A local path goes in the first field and the URL stays empty, the reverse of the remote case
    // above.
    playback->load(VideoSource{path, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
    if (!outcome->first)
        GTEST_SKIP() << "no media backend here decodes motion JPEG: " << outcome->second.toStdString();
    EXPECT_TRUE(playback->isLoaded());
    EXPECT_TRUE(waitUntil([&] { return playback->durationMs() > 0; }, 30000));
    // The variable outcome is declared after the player and would be destroyed before it.
    // Releasing the player here ends its signals while outcome still exists, and before the
    // temporary directory is removed.
    playback.reset();
}

} // namespace
