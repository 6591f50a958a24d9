/*
 * Checks the views that stand in for content (empty, error, loading) and the pictures fetched over
 * the network. The view tests build a widget and look up its parts by object name or type. The
 * picture tests run a fake service and give the shared NetworkImageLoader a network manager that
 * notes each URL, so they can also show that nothing was requested. The loader is a single
 * instance used by all of them, which is why the fixture sets its manager and empties its cache
 * before each test. Loading goes on in the event loop, so tests wait for a picture's phase before
 * they look at it.
 */
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/lottie_view.h"
#include "shared/widgets/network_image_loader.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

using namespace zv;
using zv::testing::waitUntil;

namespace {

// Gives an empty string both for a missing label and for a blank one, so a test that expects no
// message passes in either case.
QString messageOf(QWidget *view)
{
    auto *label = view->findChild<QLabel *>(QStringLiteral("statusMessage"));
    return label ? label->text() : QString();
}

TEST(StatusViews, EmptyViewFallsBackToTheNoDataText)
{
    EmptyView plain;
    EXPECT_EQ(messageOf(&plain), QStringLiteral("No data available"));
    EmptyView given(QStringLiteral("No orders yet"));
    EXPECT_EQ(messageOf(&given), QStringLiteral("No orders yet"));
}

TEST(StatusViews, ErrorViewOffersRetryOnlyWithARetryAction)
{
    ErrorView bare(QStringLiteral("Server unreachable"));
    // Looks for a push button of any name, so the view without an action may hold none at all.
    EXPECT_EQ(bare.findChild<QPushButton *>(), nullptr);

    int retries = 0;
    ErrorView withRetry(QStringLiteral("Server unreachable"), [&retries] { ++retries; });
    withRetry.show();
    auto *button = withRetry.findChild<QPushButton *>(QStringLiteral("errorViewRetry"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Retry"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

TEST(StatusViews, TheBundledAnimationsPlayAndAMissingOneShowsTheFallbackIcon)
{
    for (const char *name : {"not_found", "error", "loading"}) {
        SCOPED_TRACE(name);
        LottieView view(QStringLiteral(":/assets/lottie/%1.json").arg(QLatin1String(name)), QSize(80, 80), false);
        ASSERT_TRUE(view.isLoaded());
        EXPECT_GT(view.totalFrames(), 1);
        // Takes a frame from the middle, as an animation may start or end on an almost empty one.
        const QImage frame = view.renderFrame(view.totalFrames() / 2);
        // Counts the pixels that are not fully transparent, looking at every second column of
        // every second row, a quarter of the frame. More than 20 hits mean that something was
        // drawn, not only that the file was parsed.
        int painted = 0;
        for (int y = 0; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2)
                painted += qAlpha(frame.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20);
    }
    // No animation can be loaded from this path, so each view has to show its icon and must not
    // keep an empty LottieView.
    const QString missing = QStringLiteral(":/assets/lottie/missing.json");
    EmptyView empty(std::nullopt, missing, nullptr);
    ErrorView error(QStringLiteral("x"), {}, missing, nullptr);
    LoadingWidget loading(std::nullopt, missing, nullptr);
    for (QWidget *view : std::initializer_list<QWidget *>{&empty, &error, &loading}) {
        EXPECT_NE(view->findChild<QWidget *>(QStringLiteral("statusFallbackIcon")), nullptr) << view->objectName().toStdString();
        EXPECT_EQ(view->findChild<LottieView *>(), nullptr);
    }
    EXPECT_EQ(messageOf(&loading), QString()) << "no message line without a message";
}

// A width of 0 in the result means no limit. 40 at ratio 1.5 gives 60; zero, negative, infinite
// and absent widths all give 0, so none of them reaches the decoder as a size.
TEST(StatusViews, DecodeSizeScalesOnlyUsableDimensions)
{
    const qreal inf = std::numeric_limits<qreal>::infinity();
    struct Case {
        std::optional<qreal> width;
        qreal ratio;
        int expected;
    };
    for (const Case &c : {Case{40, 1.5, 60}, Case{40, 1.0, 40}, Case{41, 1.5, 62} /* 61.5 rounds away */,
                          Case{0, 1.5, 0}, Case{-1, 1.5, 0}, Case{inf, 1.5, 0}, Case{std::nullopt, 2.0, 0}}) {
        SCOPED_TRACE(c.width.value_or(-999));
        EXPECT_EQ(NetworkImageLoader::decodeSize(c.width, std::nullopt, c.ratio).width(), c.expected);
    }
    // With only a width given, the height follows: 60 / 4000 = 0.015, and 3000 * 0.015 = 45. With
    // neither given, the picture keeps its own size.
    EXPECT_EQ(NetworkImageLoader::scaledSize({4000, 3000}, {60, 0}), QSize(60, 45));
    EXPECT_EQ(NetworkImageLoader::scaledSize({4000, 3000}, {0, 0}), QSize(4000, 3000));
    // With both given, the larger scale wins, so that the box is covered: 80 / 4000 = 0.02 against
    // 80 / 3000 = 0.0267, and 4000 * 0.0267 is about 107.
    EXPECT_EQ(NetworkImageLoader::scaledSize({4000, 3000}, {80, 80}), QSize(107, 80));
}

// Counts what reaches the network.
class CountingNetwork final : public QNetworkAccessManager {
public:
    QList<QUrl> urls;

protected:
    // QNetworkAccessManager sends its requests through this virtual method, so a URL is noted even
    // if the connection fails afterwards.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        urls.append(request.url());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class NetworkImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        NetworkImageLoader::instance().setNetworkAccessManager(&network);
        // A picture kept from an earlier test would show without a request and upset the counts.
        NetworkImageLoader::instance().clearCache();
    }
    // The network manager is a member of the fixture and is destroyed after this, while the loader
    // lives on; it must not keep the pointer.
    void TearDown() override { NetworkImageLoader::instance().setNetworkAccessManager(nullptr); }

    QString url(const QString &path) const { return service.origin() + path; }
    // The placeholder is expected at side 80 with an icon of 24 whatever size the picture was
    // given; the tests use 40, 60 and 80. isVisibleTo() is used because most of these widgets are
    // never shown themselves.
    static bool showsNoImage(QWidget *image)
    {
        auto *no = image->findChild<NoImage *>();
        return no && no->isVisibleTo(image) && no->side() == 80 && no->iconSize() == 24;
    }

    zv::testing::FakeService service;
    CountingNetwork network;
};

TEST_F(NetworkImageTest, AnEmptyUrlFetchesNothingAndBlanksFail)
{
    AppNetworkImage empty(QString(), 40.0, 40.0);
    // No address is a state of its own, reached in the constructor. Blanks count as an address and
    // end as failed, but they too must cause no request.
    EXPECT_EQ(empty.phase(), AppNetworkImage::Phase::empty);
    EXPECT_TRUE(showsNoImage(&empty));

    AppNetworkImage blanks(QStringLiteral("   "), 40.0, 40.0);
    EXPECT_TRUE(waitUntil([&] { return blanks.phase() == AppNetworkImage::Phase::failed; }, 10000));
    EXPECT_TRUE(showsNoImage(&blanks));
    EXPECT_TRUE(network.urls.isEmpty());
}

TEST_F(NetworkImageTest, OnlyWebAddressesAreFetched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.png"));
    ASSERT_TRUE(zv::testing::encodedImage({20, 20}).size() > 0);
    {
        // A real picture is written, and the file is closed at the end of this block, so the first
        // address below names something readable: it must fail for its scheme, not for want of a
        // file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(zv::testing::encodedImage({20, 20}));
    }
    for (const QString &address : {QUrl::fromLocalFile(path).toString(), QStringLiteral("file:///x.png"),
                                   QStringLiteral("FILE://server/share/x.png"), QStringLiteral("ftp://127.0.0.1/x.png")}) {
        AppNetworkImage image(address, 80.0, 80.0);
        ASSERT_TRUE(waitUntil([&] { return image.phase() == AppNetworkImage::Phase::failed; }, 10000)) << address.toStdString();
        EXPECT_TRUE(showsNoImage(&image)) << address.toStdString();
    }
    EXPECT_TRUE(network.urls.isEmpty());

    // Nothing has to answer here. The test only needs the request to be made, which the manager
    // notes before any connection.
    AppNetworkImage secure(QStringLiteral("https://127.0.0.1:1/x.png"), 80.0, 80.0);
    ASSERT_TRUE(waitUntil([&] { return !network.urls.isEmpty(); }, 10000));
    EXPECT_EQ(network.urls.first().scheme(), QStringLiteral("https"));
}

// The service's answers may name a picture by its path alone: it comes from the origin of the
// service address the loader was given, and from nowhere while it was given none.
TEST_F(NetworkImageTest, ARelativeAddressIsReadFromTheServicesOrigin)
{
    zv::testing::serveImage(service, QStringLiteral("/media/bowl.png"), zv::testing::encodedImage({60, 40}));
    // The loader keeps this address between tests, so the test clears it before the first case and
    // again at the end; TearDown() leaves it alone.
    NetworkImageLoader::instance().setServiceAddress(QUrl());
    {
        AppNetworkImage unplaced(QStringLiteral("/media/bowl.png"), 30.0, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return unplaced.phase() == AppNetworkImage::Phase::failed; }, 10000));
        EXPECT_TRUE(network.urls.isEmpty());
    }
    NetworkImageLoader::instance().setServiceAddress(QUrl(service.baseUrl()));
    for (const QString &address : {QStringLiteral("/media/bowl.png"), QStringLiteral("media/bowl.png")}) {
        // Both spellings lead to the same picture. Without this the second could be served from
        // the cache and prove nothing.
        NetworkImageLoader::instance().clearCache();
        AppNetworkImage image(address, 30.0, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return image.phase() == AppNetworkImage::Phase::loaded; }, 10000))
            << address.toStdString();
    }
    EXPECT_EQ(NetworkImageLoader::instance().resolve(QStringLiteral("/media/bowl.png")),
              QUrl(service.origin() + QStringLiteral("/media/bowl.png")));
    NetworkImageLoader::instance().setServiceAddress(QUrl());
}

TEST_F(NetworkImageTest, AFreshPictureDecodesAtItsSizeAndFadesInACachedOneShowsAtOnce)
{
    zv::testing::serveImage(service, QStringLiteral("/img/shoe.png"), zv::testing::encodedImage({400, 300}));
    AppNetworkImage first(url(QStringLiteral("/img/shoe.png")), 40.0, std::nullopt);
    first.show();
    // The answer can arrive only through the event loop, which has not run yet, so the phase is
    // still loading and the shimmer stands in.
    EXPECT_EQ(first.phase(), AppNetworkImage::Phase::loading);
    EXPECT_NE(first.findChild<ShimmerBox *>(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return first.phase() == AppNetworkImage::Phase::loaded; }, 10000));
    // A 400x300 picture asked for at width 40 is decoded at 40x30, not at full size.
    EXPECT_EQ(first.image().size(), QSize(40, 30));
    EXPECT_TRUE(first.fadedIn());
    EXPECT_EQ(first.fadeDuration(), AppNetworkImage::fadeMs);
    EXPECT_EQ(AppNetworkImage::fadeMs, 220);
    EXPECT_TRUE(waitUntil([&] { return !first.isFading(); }, 10000));
    EXPECT_DOUBLE_EQ(first.opacity(), 1.0);

    AppNetworkImage again(url(QStringLiteral("/img/shoe.png")), 40.0, std::nullopt);
    // Checked without a wait: a cached picture has to be there when the constructor returns, with
    // no fade. The single GET counted below covers both widgets.
    EXPECT_EQ(again.phase(), AppNetworkImage::Phase::loaded);
    EXPECT_FALSE(again.fadedIn());
    EXPECT_FALSE(again.isFading());
    EXPECT_DOUBLE_EQ(again.opacity(), 1.0);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/img/shoe.png")), 1);
}

// A picture red on its left half and blue on its right, as PNG.
QByteArray halvesPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    // The blue part takes what the division leaves over, so an odd width is filled too: 401 gives
    // 200 red and 201 blue columns.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(NetworkImageTest, ThePictureScaledForItsBoxFollowsTheBoxAsItChanges)
{
    zv::testing::serveImage(service, QStringLiteral("/img/halves.png"), halvesPicture({400, 300}));
    AppNetworkImage image(url(QStringLiteral("/img/halves.png")));
    image.resize(100, 100);
    ASSERT_TRUE(waitUntil([&] { return image.phase() == AppNetworkImage::Phase::loaded; }, 10000));
    // During the fade the picture is mixed with what lies behind it, and the exact colours
    // compared below would not match.
    ASSERT_TRUE(waitUntil([&] { return !image.isFading(); }, 10000));
    // Covering: the picture's middle fills each box edge to edge, whatever the box was before.
    for (const QSize box : {QSize(100, 100), QSize(200, 100), QSize(60, 120)}) {
        // Each box crops differently. 200x100 scales the 400x300 picture by 0.5 to 200x150 and
        // cuts 25 rows at top and bottom; 60x120 scales it by 0.4 to 160x120 and cuts 50 columns
        // on each side. The seam stays in the middle each time.
        image.resize(box);
        const QImage shown = image.grab().toImage();
        ASSERT_EQ(shown.size(), box);
        const int y = box.height() / 2;
        EXPECT_EQ(shown.pixelColor(1, y), QColor(Qt::red)) << box.width() << "x" << box.height();
        EXPECT_EQ(shown.pixelColor(box.width() - 2, y), QColor(Qt::blue)) << box.width() << "x" << box.height();
        // Row 1 shows that the picture reaches the top: fitted inside 60x120 it would be only 45
        // high and leave that row bare. Three pixels left of the middle keeps clear of the blended
        // seam.
        EXPECT_EQ(shown.pixelColor(box.width() / 2 - 3, 1), QColor(Qt::red)) << box.width() << "x" << box.height();
    }
}

TEST_F(NetworkImageTest, AFailedLoadShowsTheGivenErrorViewOrNoImage)
{
    AppNetworkImage plain(url(QStringLiteral("/img/missing.png")), 60.0, 60.0);
    ASSERT_TRUE(waitUntil([&] { return plain.phase() == AppNetworkImage::Phase::failed; }, 10000));
    EXPECT_TRUE(showsNoImage(&plain));

    // Answers with status 200 but a JSON body, so the load has to fail on decoding, not on the
    // status.
    service.on(QStringLiteral("GET"), QStringLiteral("/img/broken.png"), zv::testing::FakeResponse::body(200, QJsonObject{}));
    auto *replacement = new QLabel(QStringLiteral("no picture"));
    AppNetworkImage custom(url(QStringLiteral("/img/broken.png")), 60.0, 60.0, ImageFit::cover, nullptr, replacement);
    ASSERT_TRUE(waitUntil([&] { return custom.phase() == AppNetworkImage::Phase::failed; }, 10000));
    // The label was made without a parent. isVisibleTo() asks about an ancestor, so the picture
    // widget has to have taken the label in, and it must then show no placeholder beside it.
    EXPECT_TRUE(replacement->isVisibleTo(&custom));
    EXPECT_EQ(custom.findChild<NoImage *>(), nullptr);
}

} // namespace
