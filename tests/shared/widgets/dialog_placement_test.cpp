/*
 * Checks where dialogs land relative to the main window and what shows through the see-through
 * layers laid over it. The fixture shows a main window with a placement object attached, and the
 * tests then only open dialogs, as the placement acts on them without being called. The last two
 * tests paint a coloured page, grab the pixels and judge by colour what lies under a layer. They
 * force the see-through setting, which is shared by the whole process, and put it back with -1
 * when they end.
 */
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/dialog_placement.h"
#include "shared/widgets/see_through.h"

#include "support/wait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class DialogPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.setWindowTitle(QStringLiteral("ZV Inventory"));
        // Inside the test screen, so that only the window bounds the dialogs.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        m_window.setGeometry(screen.adjusted(20, 20, -20, -20));
        m_window.show();
        ASSERT_TRUE(zv::testing::waitUntil([this] { return m_window.isVisible(); }));
    }

    QWidget m_window;
    // Declared after the window because it is built from its address. Members are destroyed in
    // reverse order, so it also goes before the window does.
    DialogPlacement m_placement{&m_window};
};

} // namespace

TEST_F(DialogPlacementTest, ADialogOpenedFromNoWindowBelongsToTheMainWindowAndLiesOverItsMiddle)
{
    // Without a parent, the transient parent and the title checked below can only have come from
    // the placement.
    QDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog.isVisible(); }));

    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), m_window.windowHandle());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZV Inventory"));
    const Qt::WindowFlags flags = dialog.windowHandle()->flags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.windowFlags(), flags) << "the widget's flags say the same";
    EXPECT_TRUE(m_window.frameGeometry().contains(dialog.frameGeometry()));
    // Allows two pixels in all, across and down together, since halving odd sizes and frame widths
    // rounds.
    EXPECT_LE((dialog.frameGeometry().center() - m_window.frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(DialogPlacementTest, ADialogLargerThanTheWindowIsCutToFitIt)
{
    const struct {
        const char *name;
        QSize wanted;
    } cases[] = {{"too wide", {1600, 300}}, {"too tall", {500, 1200}}, {"both", {2000, 1500}}};
    for (const auto &c : cases) {
        auto *dialog = new QDialog(&m_window);
        // Each dialog frees itself when it is closed at the end of its round, so the next case
        // starts without it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("Edit access"));
        dialog->resize(c.wanted);
        dialog->open();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->isVisible(); })) << c.name;
        EXPECT_TRUE(m_window.frameGeometry().contains(dialog->frameGeometry())) << c.name;
        // A title set by the caller is kept; only the untitled dialog in the test above took the
        // window's.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit access")) << c.name;
        dialog->close();
    }
}

TEST_F(DialogPlacementTest, ALayerShownInsideItsWindowShowsThePageLiveNotACopy)
{
    // Forces the answer "not see-through", the case in which a layer might fall back on a picture
    // of the page.
    setWindowsAreSeeThroughForTesting(0);
    auto *page = new QWidget(&m_window);
    QPalette red = page->palette();
    red.setColor(QPalette::Window, QColor(0xc0, 0x30, 0x20));
    page->setPalette(red);
    page->setAutoFillBackground(true);
    page->setGeometry(m_window.rect());
    page->show();
    // A see-through layer that is a child of the window, as a hosted dialog is.
    auto *layer = new QWidget(&m_window);
    makeSeeThrough(layer);
    layer->setGeometry(m_window.rect());
    layer->show();
    QApplication::processEvents();
    // The page changes under the layer (a clock ticking): the window shows the change.
    QPalette blue = page->palette();
    blue.setColor(QPalette::Window, QColor(0x20, 0x30, 0xc0));
    page->setPalette(blue);
    QApplication::processEvents();
    const QColor seen = m_window.grab().toImage().pixelColor(5, 5);
    // The blue page has blue 192 and red 32. A copy taken while the page was still red would give
    // blue 32 and red 192 and fail both checks.
    EXPECT_GT(seen.blue(), 150) << seen.name().toStdString();
    EXPECT_LT(seen.red(), 90) << seen.name().toStdString();
    setWindowsAreSeeThroughForTesting(-1);
}

TEST_F(DialogPlacementTest, WithoutACompositorASheetsCornersShowTheDimmedPageNotBlack)
{
    // The page under the sheet, red; its colour does not pass on to the sheet.
    auto *page = new QWidget(&m_window);
    QPalette red = page->palette();
    red.setColor(QPalette::Window, QColor(0xc0, 0x30, 0x20));
    page->setPalette(red);
    page->setAutoFillBackground(true);
    page->setGeometry(m_window.rect());
    page->show();
    QApplication::processEvents();
    for (int seeThrough : {1, 0}) {
        setWindowsAreSeeThroughForTesting(seeThrough);
        auto *sheet = new BottomSheet(&m_window, true, 640);
        sheet->column()->addWidget(new QLabel(QStringLiteral("Print invoice")));
        // The translucent attribute has to follow the forced setting: present for 1, absent for 0,
        // where the sheet paints its own corners.
        EXPECT_EQ(sheet->testAttribute(Qt::WA_TranslucentBackground), seeThrough == 1);
        sheet->open();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return sheet->isVisible(); }));
        if (seeThrough == 0) {
            // The top corner lies outside the round body: it shows the page under the sheet.
            const QColor corner = sheet->grab().toImage().pixelColor(1, 1);
            // The page's red is 192 and its green 48. Dimming may lower the red, but it must stay
            // above 150; a black corner would give 0, and a white one would fail the green check.
            EXPECT_GT(corner.red(), 150) << corner.name().toStdString();
            EXPECT_LT(corner.green(), 90) << corner.name().toStdString();
        }
        // Ends this sheet and lets the events run before the setting changes for the next one.
        sheet->finish();
        QApplication::processEvents();
    }
    setWindowsAreSeeThroughForTesting(-1);
}
