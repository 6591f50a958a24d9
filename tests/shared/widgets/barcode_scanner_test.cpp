/*
 * Feeds the scanner page with drawn barcodes, ready-made detections and typed text, and checks the
 * one result it hands back. ImageFrameSource takes the camera's place and answers the page through
 * the same signals, while Closing records every call of the close callback, so a list comparison
 * checks both the value and the number of calls. One test pushes the page on a navigator instead
 * and awaits the result of the push. Decoding and the scan window's geometry are also checked on
 * their own, without a page.
 */
#include "shared/widgets/barcode_scanner_page.h"

#include "core/routing/navigator.h"

#include "shared/widgets/frame_source.h"
#include "shared/widgets/scanner_overlay.h"
#include "support/language_switch.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <zint.h>

using namespace zv;
using zv::testing::waitUntil;

namespace {

// A barcode picture drawn by zint, with a white margin around it as a camera would see.
QImage drawBarcode(int symbology, const QByteArray &data)
{
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    symbol->scale = symbology == BARCODE_QRCODE ? 4.0f : 2.0f;
    symbol->whitespace_width = 10;
    // Makes zint read the bytes as UTF-8, which the Khmer letters in the QR test need.
    symbol->input_mode = UNICODE_MODE;
    QImage out;
    // Zint returns values below 5 for success or mere warnings. From 5 up it is an error, and the
    // null image returned then is what callers assert against.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0) < 5) {
        QImage bitmap(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
        for (int y = 0; y < symbol->bitmap_height; ++y)
            for (int x = 0; x < symbol->bitmap_width; ++x) {
                // The bitmap holds three bytes per pixel, row after row without padding: in a
                // picture 100 wide, pixel (2, 1) starts at 3 * (1 * 100 + 2) = 306.
                const unsigned char *px = symbol->bitmap + 3 * (y * symbol->bitmap_width + x);
                bitmap.setPixel(x, y, qRgb(px[0], px[1], px[2]));
            }
        // 80 more in each direction leaves a 40 pixel margin on every side once the picture is
        // copied in at (40, 40).
        out = QImage(bitmap.width() + 80, bitmap.height() + 80, QImage::Format_RGB32);
        out.fill(Qt::white);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                out.setPixel(x + 40, y + 40, bitmap.pixel(x, y));
    }
    // Reached after a failed encoding too, so the symbol is freed on both paths.
    ZBarcode_Delete(symbol);
    return out;
}

// Pictures in place of the camera: one per request, in order.
class ImageFrameSource final : public FrameSource {
public:
    explicit ImageFrameSource(QList<QImage> frames, int cameras = 1, bool torch = false)
        : m_frames(std::move(frames)), m_cameras(cameras), m_torchAvailable(torch)
    {
    }
    // The signals go out inside this call, so a listener has to be connected before it starts the
    // source. Zero cameras gives a failure instead of a start.
    void start() override
    {
        ++starts;
        if (m_cameras == 0)
            Q_EMIT failed(ScannerErrorKind::unsupported);
        else
            Q_EMIT started();
    }
    void stop() override
    {
        ++stops;
        // A frame requested before the stop is dropped when its timer fires.
        m_running = false;
    }
    int cameraCount() const override { return m_cameras; }
    bool isTorchAvailable() const override { return m_torchAvailable; }
    bool isTorchOn() const override { return m_torch; }
    void toggleTorch() override
    {
        m_torch = !m_torch;
        Q_EMIT stateChanged();
    }
    void switchCamera() override { ++switches; }
    void requestFrame() override
    {
        // Answers from the event loop rather than inside the request, so a listener that asks for
        // the next frame on each frameReady does not recurse. With this as context, the timer's
        // call is dropped if the source is destroyed first. Once the pictures run out, a request
        // gets no answer.
        QTimer::singleShot(0, this, [this] {
            if (m_running && !m_frames.isEmpty())
                Q_EMIT frameReady(m_frames.takeFirst());
        });
    }
    QWidget *view() override { return nullptr; }
    void fail(ScannerErrorKind kind) { Q_EMIT failed(kind); }

    int starts = 0, stops = 0, switches = 0;

private:
    QList<QImage> m_frames;
    int m_cameras;
    bool m_torchAvailable;
    bool m_torch = false;
    bool m_running = true;
};

// The callback captures this object's address, so a test declares its Closing before the page and
// the page is destroyed first. An entry of nullopt means the page closed without a code; an empty
// list means it never closed.
struct Closing {
    QList<std::optional<QString>> values;
    BarcodeScannerPage::OnClose callback()
    {
        return [this](const std::optional<QString> &v) { values.append(v); };
    }
};

TEST(BarcodeScanner, DecodesEan13AndQrPictures)
{
    // Only 12 digits go in; zint adds the check digit. The weighted sum is 17 + 3 * 22 = 83, so 7
    // brings it to 90 and the decoder reads 5901234123457.
    const QImage ean = drawBarcode(BARCODE_EANX, "590123412345");
    const QImage qr = drawBarcode(BARCODE_QRCODE, "https://zv.example/p/ក្រមា-42");
    ASSERT_FALSE(ean.isNull());
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(BarcodeDecoder::decode(ean), BarcodeDetection{QStringLiteral("5901234123457")});
    EXPECT_EQ(BarcodeDecoder::decode(qr), BarcodeDetection{QStringLiteral("https://zv.example/p/ក្រមា-42")});
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(BarcodeDecoder::decode(blank).isEmpty());
}

TEST(BarcodeScanner, FramesFromTheSourceEndTheScanWithTheFirstCode)
{
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The blank picture makes the page ask again, the padded code must come back trimmed, and the
    // third picture must not produce a second result.
    auto *source = new ImageFrameSource({blank, drawBarcode(BARCODE_QRCODE, "  PRD-0042  "), drawBarcode(BARCODE_QRCODE, "other")});
    Closing closing;
    BarcodeScannerPage page(source, closing.callback());
    page.resize(480, 860);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !closing.values.isEmpty(); }, 20000));
    // Keeps the event loop running a little longer, so a wrong second close would have time to
    // show up in the list.
    zv::testing::spinFor(50);
    EXPECT_EQ(closing.values, (QList<std::optional<QString>>{QStringLiteral("PRD-0042")}));
    EXPECT_EQ(source->stops, 1);
}

TEST(BarcodeScanner, ANewInterfaceLanguageReachesTheOpenScanner)
{
    Closing closing;
    BarcodeScannerPage page(new ImageFrameSource({}), closing.callback());
    page.resize(480, 860);
    page.show();
    // Pairs widget names with translation keys; the texts that did not follow the switch come back
    // and are printed if the check fails.
    const QStringList left = zv::testing::textsLeftUntranslated(
        &page, &page,
        {{"customAppBar", "shared_widgets.barcode_scanner.title"},
         {"scannerInstruction", "shared_widgets.barcode_scanner.instruction"},
         {"scannerSwitchCamera", "shared_widgets.barcode_scanner.switch_camera"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

TEST(BarcodeScanner, OnlyTheFirstUsableValueOfTheFirstDetectionIsReturnedOnce)
{
    struct Case {
        QList<BarcodeDetection> detections;
        std::optional<QString> result;
    };
    // In turn: a blank value is passed over for the next one in the same detection; a detection
    // without a usable value leaves the scan open for the next; after "111" is taken, "222" is
    // ignored; and with nothing usable the page stays open. The last nullopt stands for no close
    // call at all, not for a call with nullopt.
    const Case cases[] = {
        {{{QStringLiteral("   "), QStringLiteral("12345")}}, QStringLiteral("12345")},
        {{{std::nullopt}, {QStringLiteral(" 12345 ")}}, QStringLiteral("12345")},
        {{{QStringLiteral("111")}, {QStringLiteral("222")}}, QStringLiteral("111")},
        {{{std::nullopt, QStringLiteral("")}, {}}, std::nullopt},
    };
    for (const Case &c : cases) {
        auto *source = new ImageFrameSource({});
        Closing closing;
        BarcodeScannerPage page(source, closing.callback());
        for (const BarcodeDetection &d : c.detections)
            page.onDetect(d);
        if (c.result) {
            EXPECT_EQ(closing.values, QList<std::optional<QString>>{c.result});
            EXPECT_EQ(source->stops, 1);
        } else {
            EXPECT_TRUE(closing.values.isEmpty());
            EXPECT_FALSE(page.isHandled());
        }
    }
}

TEST(BarcodeScanner, CameraButtonsFollowTheSource)
{
    for (const auto &[cameras, torch] : {std::pair{1, false}, std::pair{2, true}}) {
        SCOPED_TRACE(cameras);
        auto *source = new ImageFrameSource({}, cameras, torch);
        BarcodeScannerPage page(source, [](const auto &) {});
        auto *switchButton = page.findChild<QToolButton *>(QStringLiteral("scannerSwitchCamera"));
        auto *torchButton = page.findChild<QToolButton *>(QStringLiteral("scannerTorch"));
        EXPECT_EQ(switchButton->isEnabled(), cameras >= 2);
        EXPECT_EQ(torchButton->isEnabled(), torch);
        // The tooltip names what a click would do next, so it reads "Flash on" while the torch is
        // off, even on a disabled button.
        EXPECT_EQ(torchButton->toolTip(), QStringLiteral("Flash on"));
        if (torch) {
            // The click reaches toggleTorch, whose stateChanged lets the page update the tooltip.
            // A disabled button ignores click(), hence the condition.
            torchButton->click();
            EXPECT_EQ(torchButton->toolTip(), QStringLiteral("Flash off"));
            switchButton->click();
            EXPECT_EQ(source->switches, 1);
        }
    }
}

TEST(BarcodeScanner, CameraFailuresShowTheirMessageAndBackReturnsNothing)
{
    auto *none = new ImageFrameSource({}, 0);
    Closing closing;
    BarcodeScannerPage page(none, closing.callback());
    auto *text = page.findChild<QLabel *>(QStringLiteral("scannerErrorText"));
    // The page was never shown, so the source was already started, and its failure displayed,
    // during construction.
    EXPECT_EQ(text->text(), QStringLiteral("Scanning is not supported on this device or browser."));
    none->fail(ScannerErrorKind::other);
    EXPECT_EQ(text->text(), QStringLiteral("Could not start the camera. Please try again."));
    none->fail(ScannerErrorKind::permissionDenied);
    EXPECT_EQ(text->text(), QStringLiteral("Camera permission is denied. Allow camera access and try again."));

    page.show();
    auto *back = page.findChild<QToolButton *>(QStringLiteral("customAppBarBack"));
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(closing.values, (QList<std::optional<QString>>{std::nullopt}));
}

// Without a camera the page still takes a code: a desk scanner (or the user) types it into the
// focused entry and Enter ends the scan with it, once; a blank Enter does nothing.
TEST(BarcodeScanner, ATypedCodeEndsTheScanOnceCameraOrNot)
{
    auto *none = new ImageFrameSource({}, 0);
    Closing closing;
    BarcodeScannerPage page(none, closing.callback());
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *typed = page.findChild<QLineEdit *>(QStringLiteral("scannerTypedCode"));
    ASSERT_NE(typed, nullptr);
    // The entry has to get focus by itself, because a desk scanner types without anyone clicking
    // first.
    ASSERT_TRUE(zv::testing::waitUntil([&] { return typed->hasFocus(); }));
    QTest::keyClick(typed, Qt::Key_Return);
    QTest::keyClicks(typed, QStringLiteral("  "));
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_TRUE(closing.values.isEmpty());
    QTest::keyClicks(typed, QStringLiteral("8851235003418"));
    QTest::keyClick(typed, Qt::Key_Return);
    // A second Enter, as from a scanner that sends it twice, must not add another entry to the
    // list.
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(closing.values, (QList<std::optional<QString>>{QStringLiteral("8851235003418")}));
    EXPECT_TRUE(page.isHandled());
}

// Pushed on a navigator of its own (the seller shell's, beside the rail), the page pops itself
// off that navigator with the code, so the page that asked gets it.
TEST(BarcodeScanner, ATypedCodeIsTheResultOfThePushedPage)
{
    QStackedWidget host;
    Navigator navigator(&host, [](const RouteSettings &) { return new QLabel(QStringLiteral("list")); }, QStringLiteral("/"));
    navigator.push(QStringLiteral("/"));
    host.resize(1024, 700);
    host.show();
    // The outer optional tells a push still pending from one that finished, even with a null
    // QVariant.
    auto result = std::make_shared<std::optional<QVariant>>();
    auto *page = new BarcodeScannerPage(new ImageFrameSource({}, 0));
    // The pointer and the task are parameters, not captures: a coroutine copies or moves its
    // parameters into its own frame, while captures would die with this temporary lambda at the
    // end of the statement.
    [](std::shared_ptr<std::optional<QVariant>> into, QCoro::Task<QVariant> pushed) -> QCoro::Task<> {
        *into = co_await std::move(pushed);
    }(result, navigator.pushPage(page, RouteSettings{QStringLiteral("/barcode-scanner"), {}}));
    auto *typed = page->findChild<QLineEdit *>(QStringLiteral("scannerTypedCode"));
    QTest::keyClicks(typed, QStringLiteral("TSHIRT-L"));
    QTest::keyClick(typed, Qt::Key_Return);
    ASSERT_TRUE(zv::testing::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(result->value().toString(), QStringLiteral("TSHIRT-L"));
    // Back from 2 to 1: the page took itself off the navigator and left the list below.
    EXPECT_EQ(navigator.depth(), 1);
}

TEST(BarcodeScanner, TheScanWindowIsCentredFromTheWidth)
{
    // The window takes 80% of the width, and its height is that divided by 1.6: 1000 gives 800 by
    // 500, placed at (1000 - 800) / 2 = 100 and (600 - 500) / 2 = 50. A width of 480 gives 384 by
    // 240 in the same way.
    EXPECT_EQ(ScannerOverlay::scanWindow(QSizeF(1000, 600)), QRectF(100, 50, 800, 500));
    EXPECT_EQ(ScannerOverlay::scanWindow(QSizeF(480, 800)), QRectF(48, 280, 384, 240));
}

} // namespace
