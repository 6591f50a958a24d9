/*
 * Opens dialogs from a page and checks that they show inside the main window: where they lie,
 * which keys and clicks close them, where the focus goes and when they are deleted. The fixture
 * shows a 1024x700 window with a SheetHost built on it and a page whose back button counts its
 * clicks, so a test can tell an Esc that closed a dialog from one that left the page. No test
 * hands a dialog to the host; having one built on the window is the only set-up. Each test opens a
 * plain QDialog form or a BottomSheet, waits until it shows, then compares rectangles in window
 * coordinates or sends key and mouse events. The rail test builds its own window, as it needs
 * other content.
 */
#include "shared/widgets/sheet_host.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "shared/widgets/bottom_sheet.h"
#include "support/applied_theme.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// A main window at the smallest size pages are made for, with a page holding a back arrow.
class SheetHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(1024, 700);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("contentArea"));
        m_page = new QWidget(content);
        // No layout manages the content widget, so the page gets its size by hand. The back button
        // is not moved either and stays in the page's top left corner, under the point the
        // backdrop tests click.
        m_page->setGeometry(0, 0, 1024, 700);
        m_back = new QPushButton(QStringLiteral("Back"), m_page);
        QObject::connect(m_back, &QPushButton::clicked, [this] { ++m_backs; });
        // Ties Esc to the back button. With nothing on top, Esc then raises m_backs, and a count
        // still at 0 shows that a dialog took the key.
        bindEscapeToBack(m_back);
        m_field = new QLineEdit(m_page);
        m_field->move(0, 60);
        m_window.setCentralWidget(content);
        m_window.show();
        // QApplication::focusWidget() gives a widget only while a window of the application is
        // active, and several tests send their keys to that widget.
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(zv::testing::waitUntil([this] { return m_window.isVisible(); }));
    }

    // Top-level windows that show besides the main one.
    int otherWindows() const
    {
        // topLevelWidgets() lists hidden windows too, so only visible ones count. A hosted dialog
        // is a child widget and not in the list; one that opened as its own window would make this
        // 1.
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &m_window && w->isVisible() && w->isWindow())
                ++n;
        return n;
    }

    // mapTo() needs the main window to be an ancestor of the widget, so this works only for
    // widgets inside it, such as a dialog while it is hosted. It brings widgets with different
    // parents into one coordinate system, where their rectangles can be compared.
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(&m_window, QPoint(0, 0)), w->size()); }

    // Members are built in this order and destroyed in reverse: the theme is there before the
    // window, and the host, which takes the window's address, goes before the window does.
    zv::testing::AppliedTheme m_theme;
    QMainWindow m_window;
    SheetHost m_host{&m_window};
    // Owned by the content widget, not by the fixture. Deleting the page takes m_back and m_field
    // with it, as they are its children.
    QWidget *m_page = nullptr;
    QPushButton *m_back = nullptr;
    QLineEdit *m_field = nullptr;
    int m_backs = 0;
};

// Plain pointers into one dialog. The layouts make the dialog the parent of the other widgets, so
// every pointer here dangles once the dialog is deleted; a test that expects the deletion watches
// the dialog through a QPointer.
struct FormDialog {
    QDialog *dialog;
    QLabel *problem;
    QPushButton *cancel;
    QPushButton *save;
    QLineEdit *name;
};

// A form in a dialog: `rows` fields, then Cancel and a filled Save.
FormDialog formDialog(QWidget *parent, int rows)
{
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("New Printer Profile"));
    auto *column = new QVBoxLayout(dialog);
    auto *name = new QLineEdit;
    column->addWidget(name);
    auto *problem = new QLabel(QStringLiteral("Required"));
    // Hidden at first, so that a test can show it later and make the open form taller.
    problem->hide();
    column->addWidget(problem);
    // Starts at 1 because the name field is the first row: 3 rows are the name, "field 1" and
    // "field 2".
    for (int i = 1; i < rows; ++i)
        column->addWidget(new QLineEdit(QStringLiteral("field %1").arg(i)));
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    // The only mark that sets Save apart. No default button is chosen here, yet the Enter test
    // expects Save to be the default once the dialog is open.
    save->setProperty("variant", QStringLiteral("filled"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // Save is left unconnected, so pressing it keeps the dialog open and a test can count several
    // presses.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {dialog, problem, cancel, save, name};
}

} // namespace

TEST_F(SheetHostTest, ADialogOpensInsideTheWindowOverABackdropAndNoWindowOfItsOwn)
{
    FormDialog form = formDialog(m_page, 3);
    QPointer<QDialog> dialog = form.dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->isVisible(); }));

    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), &m_window);
    EXPECT_EQ(otherWindows(), 0);
    QWidget *layer = SheetHost::layerOf(dialog);
    ASSERT_NE(layer, nullptr);
    // The central widget's geometry() is relative to the window, its parent, so it can be compared
    // with inWindow() directly.
    EXPECT_EQ(inWindow(layer), m_window.centralWidget()->geometry()) << "the backdrop covers the content";
    const QRect box = inWindow(dialog);
    EXPECT_TRUE(m_window.rect().contains(box));
    // The window's middle is 1024 / 2 = 512, so a centre from 510 to 514 passes; the slack takes
    // up the rounding of whole pixels.
    EXPECT_LE(std::abs(box.center().x() - m_window.width() / 2), 2);
    EXPECT_EQ(SheetHost::topDialog(m_page), dialog);
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "the focus went into the dialog";

    dialog->reject();
    // With WA_DeleteOnClose Qt deletes the dialog from the event loop, not inside reject(), so the
    // test has to wait for the QPointer to become null.
    ASSERT_TRUE(zv::testing::waitUntil([&] { return !dialog; })) << "deleted on close, with its layer";
    EXPECT_EQ(SheetHost::topDialog(m_page), nullptr);
}

// Forty fields need more height than the window's 700 pixels, so the form has to be split: the
// fields go into a scroll area that formDialog() did not make, and the button row stays outside
// it.
TEST_F(SheetHostTest, ATallDialogAt1024x700ScrollsItsBodyAndKeepsItsButtonsInView)
{
    FormDialog form = formDialog(m_page, 40);
    form.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible(); }));
    // Lets pending layout work finish, so that the rectangles read below are the settled ones.
    QApplication::processEvents();

    const QRect content = inWindow(m_window.centralWidget());
    EXPECT_TRUE(content.contains(inWindow(form.dialog))) << "the dialog fits the window";
    EXPECT_TRUE(content.contains(inWindow(form.save))) << "Save is in view";
    EXPECT_TRUE(form.save->isVisible());
    auto *body = form.dialog->findChild<QScrollArea *>(QStringLiteral("sheetScrollBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isAncestorOf(form.name)) << "the fields scroll";
    EXPECT_FALSE(body->isAncestorOf(form.save)) << "the buttons do not";
    form.dialog->reject();
}

TEST_F(SheetHostTest, ABackdropClickClosesADismissableDialogOnly)
{
    for (const bool dismissable : {true, false}) {
        SCOPED_TRACE(dismissable);
        auto *sheet = new BottomSheet(m_page, dismissable, 560);
        sheet->column()->addWidget(new QLabel(QStringLiteral("Choose a terminal")));
        sheet->open();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return sheet->isVisible(); }));
        QWidget *layer = SheetHost::layerOf(sheet);
        ASSERT_NE(layer, nullptr);
        // The corner is clear of the sheet, which stands at the foot, but right over the page's
        // back button. The count of 0 below therefore also shows that the click did not pass
        // through the backdrop.
        QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QApplication::processEvents();
        EXPECT_EQ(sheet->isVisible(), !dismissable);
        EXPECT_EQ(m_backs, 0);
        // Needed for the round where the click closed nothing. The wait after it makes sure the
        // next round starts with no dialog on top.
        sheet->finish();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return SheetHost::topDialog(m_page) == nullptr; }));
    }
}

TEST_F(SheetHostTest, EscClosesTheDialogOnTopNotThePageUnderIt)
{
    FormDialog outer = formDialog(m_page, 2);
    outer.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return outer.dialog->isVisible(); }));
    // The parent is the outer dialog, so this one opens over a dialog that is itself hosted, and
    // both are up at once.
    FormDialog inner = formDialog(outer.dialog, 1);
    inner.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return inner.dialog->isVisible(); }));
    EXPECT_EQ(SheetHost::topDialog(m_page), inner.dialog);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(inner.dialog->isVisible());
    EXPECT_TRUE(outer.dialog->isVisible());
    EXPECT_EQ(m_backs, 0);

    // With the focus left on the page, Esc still goes to the dialog.
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(outer.dialog->isVisible());
    EXPECT_EQ(m_backs, 0) << "the page stayed";

    // The same key on the same field as before, now with both dialogs closed. It proves that Esc
    // does reach the back button, without which the zero counts above would mean nothing.
    QTest::keyClick(m_field, Qt::Key_Escape);
    EXPECT_EQ(m_backs, 1) << "with nothing on top, Esc leaves the page";
}

// Esc or a click beside a sheet asks before typed input goes; what was not typed, or only a
// password, closes at once.
TEST_F(SheetHostTest, TypedInputInADialogAsksBeforeEscOrABackdropClickThrowsItAway)
{
    struct Case {
        const char *name;
        bool type;
        bool password;
        bool asks;
    };
    // The word "Kitchen" in a normal field makes Esc ask; the same word in a password field does
    // not, and neither does a form left as it opened.
    for (const Case c : {Case{"typed", true, false, true}, Case{"untouched", false, false, false}, Case{"password", true, true, false}}) {
        SCOPED_TRACE(c.name);
        FormDialog form = formDialog(m_page, 2);
        form.name->setEchoMode(c.password ? QLineEdit::Password : QLineEdit::Normal);
        form.dialog->open();
        // The keys are typed into the name field, so the wait covers its focus as well as the
        // dialog's visibility.
        ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible() && form.name->hasFocus(); }));
        if (c.type)
            QTest::keyClicks(form.name, QStringLiteral("Kitchen"));
        // Looks the question up afresh each time and counts it only while visible, since one that
        // was answered may still exist as a hidden child of the window.
        auto asking = [&]() -> QDialog * {
            auto *question = m_window.findChild<QDialog *>(QStringLiteral("discardInputDialog"));
            return question && question->isVisible() ? question : nullptr;
        };
        QTest::keyClick(form.name, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(form.dialog->isVisible(), c.asks);
        EXPECT_EQ(asking() != nullptr, c.asks);
        if (!c.asks)
            continue;
        // Enter keeps editing; a click beside the dialog asks again, and Discard closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return goes to whatever has the focus in the question and must pick the answer that
        // keeps the input, so a hasty Enter loses nothing.
        ASSERT_TRUE(zv::testing::waitUntil([&] { return !asking(); }));
        EXPECT_TRUE(form.dialog->isVisible());
        EXPECT_EQ(form.name->text(), QStringLiteral("Kitchen"));
        QTest::mouseClick(SheetHost::layerOf(form.dialog), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QDialog *question = nullptr;
        ASSERT_TRUE(zv::testing::waitUntil([&] { return (question = asking()) != nullptr; }));
        EXPECT_TRUE(form.dialog->isVisible());
        QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardInputConfirm")), Qt::LeftButton);
        ASSERT_TRUE(zv::testing::waitUntil([&] { return !form.dialog->isVisible(); }));
        EXPECT_EQ(m_backs, 0);
    }
}

// Both kinds of dialog get taller when a hidden label is shown, but they hold different edges: a
// form keeps its top left corner and grows down, a sheet keeps its bottom edge and grows up.
TEST_F(SheetHostTest, ADialogKeepsItsPlaceAsItsContentChanges)
{
    FormDialog form = formDialog(m_page, 3);
    form.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible(); }));
    QApplication::processEvents();
    const QRect before = inWindow(form.dialog);
    form.problem->show();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return inWindow(form.dialog).height() > before.height(); }));
    EXPECT_EQ(inWindow(form.dialog).topLeft(), before.topLeft()) << "the dialog grows down, in place";
    form.dialog->reject();

    auto *sheet = new BottomSheet(m_page, true, 560);
    auto *problem = new QLabel(QStringLiteral("Required"));
    auto *create = new QPushButton(QStringLiteral("Create"));
    sheet->column()->addWidget(new QLineEdit);
    sheet->column()->addWidget(problem);
    // Create stands below the label, so with the bottom edge fixed the label's height has to push
    // up what is above it and leave Create where it was.
    sheet->column()->addWidget(create);
    problem->hide();
    sheet->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return sheet->isVisible(); }));
    QApplication::processEvents();
    const QRect sheetBefore = inWindow(sheet);
    EXPECT_EQ(sheetBefore.bottom(), inWindow(m_window.centralWidget()).bottom()) << "a sheet stands on the foot";
    const QRect createBefore = inWindow(create);
    problem->show();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return inWindow(sheet).height() > sheetBefore.height(); }));
    EXPECT_EQ(inWindow(sheet).bottom(), sheetBefore.bottom());
    EXPECT_EQ(inWindow(create), createBefore) << "Create stays under the pointer";
    sheet->reject();
}

TEST_F(SheetHostTest, EnterPressesTheHighlightedButtonWhateverHasTheFocus)
{
    FormDialog form = formDialog(m_page, 2);
    int saves = 0;
    QObject::connect(form.save, &QPushButton::clicked, [&saves] { ++saves; });
    form.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible(); }));
    EXPECT_TRUE(form.save->isDefault());

    // In a plain QDialog a focused push button takes Enter for itself, which would press Cancel
    // and close the form. Focus on Cancel is thus the hardest case for Save.
    form.cancel->setFocus();
    QTest::keyClick(form.cancel, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(form.dialog->isVisible()) << "Cancel was not pressed";
    form.name->setFocus();
    // Key_Enter on the keypad is a different key from Key_Return, so it is tried separately.
    QTest::keyClick(form.name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(saves, 2);
    form.dialog->reject();
}

TEST_F(SheetHostTest, ThePageShortcutsWaitWhileADialogIsUp)
{
    int finds = 0;
    // A QShortcut works for its whole window by default. The hosted dialog lies in the same window
    // as the page, so Ctrl+F would fire from inside the dialog unless the page's shortcuts are
    // held back.
    auto *find = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), m_page);
    QObject::connect(find, &QShortcut::activated, [&finds] { ++finds; });
    FormDialog form = formDialog(m_page, 2);
    form.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 0);
    form.dialog->reject();
    QApplication::processEvents();
    QTest::keyClick(m_field, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
}

TEST_F(SheetHostTest, AKeptDialogOpensAgainInsideAndGoesWithItsPage)
{
    FormDialog form = formDialog(m_page, 2);
    QPointer<QDialog> dialog = form.dialog;
    // Without WA_DeleteOnClose the dialog outlives its closing. After each round it has to be the
    // page's child again, and the second round shows that it can be hosted anew.
    for (int round = 0; round < 2; ++round) {
        dialog->open();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_FALSE(dialog->isWindow()) << round;
        EXPECT_EQ(otherWindows(), 0) << round;
        dialog->reject();
        ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->parentWidget() == m_page; })) << round;
    }
    dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return dialog->isVisible(); }));
    // The page is deleted while the dialog is still open. The check follows with no event loop in
    // between, so the dialog has to be deleted together with the page, not later.
    delete m_page;
    m_page = nullptr;
    EXPECT_TRUE(dialog.isNull()) << "the dialog went with the page that opened it";
}

TEST_F(SheetHostTest, ExecWaitsForTheHostedDialog)
{
    FormDialog form = formDialog(m_page, 2);
    // Queued before exec() is called, so it can run only once exec() spins its event loop. The
    // dialog is then up, and done(7) ends the loop and becomes the result of exec().
    QMetaObject::invokeMethod(form.save, [&form] {
        EXPECT_FALSE(form.dialog->isWindow());
        form.dialog->done(7);
    }, Qt::QueuedConnection);
    EXPECT_EQ(form.dialog->exec(), 7);
    delete form.dialog;
}

TEST(SheetHostRail, ASheetOpenedFromAPageBesideTheRailLiesOverThePageAndLeavesTheRailInSight)
{
    zv::testing::AppliedTheme theme;
    QMainWindow window;
    window.resize(1024, 700);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    // Without margins or spacing the stack starts exactly at the rail's right edge, x = 260, as
    // the sums below assume.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *rail = new QWidget;
    rail->setFixedWidth(260);
    auto *stack = new QStackedWidget;
    row->addWidget(rail);
    row->addWidget(stack, 1);
    window.setCentralWidget(content);
    SheetHost host(&window);
    // The route builder makes no pages; the one page in this test is pushed by hand.
    Navigator navigator(stack, [](const RouteSettings &) { return nullptr; }, QStringLiteral("/"));
    auto *page = new QWidget;
    (void)navigator.pushPage(page, RouteSettings{QStringLiteral("/stock"), {}});
    window.show();
    QApplication::processEvents();

    auto *sheet = new BottomSheet(page, true, 640);
    sheet->column()->addWidget(new QLabel(QStringLiteral("Stock in")));
    // Opened as most sheets are: from the window, with the page's button focused.
    auto *opener = new QPushButton(QStringLiteral("Iced Coffee"), page);
    opener->show();
    QApplication::setActiveWindow(&window);
    opener->setFocus();
    sheet->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return sheet->isVisible(); }));
    const QRect box(sheet->mapTo(&window, QPoint(0, 0)), sheet->size());
    EXPECT_GE(box.left(), rail->width()) << "the sheet covers the rail";
    // The stack is 1024 - 260 = 764 wide, so its middle is at 260 + 382 = 642. A box 640 wide
    // centred on the whole window would start at 512 - 320 = 192 and cover part of the rail.
    EXPECT_LE(std::abs(box.center().x() - (rail->width() + stack->width() / 2)), 2);
    sheet->reject();
}

TEST_F(SheetHostTest, ADialogThatResizesItselfStaysInsideTheRoom)
{
    FormDialog form = formDialog(m_page, 2);
    form.dialog->open();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return form.dialog->isVisible(); }));
    // Wider than the 1024 pixels of the window, and asked for after opening, so fitting the dialog
    // once when it opens is not enough: it has to be brought back inside and centred again.
    form.dialog->resize(2000, 300);
    QApplication::processEvents();
    const QRect content = inWindow(m_window.centralWidget());
    EXPECT_TRUE(content.contains(inWindow(form.dialog))) << "a dialog grown by its own code ran off the window";
    EXPECT_LE(std::abs(inWindow(form.dialog).center().x() - content.center().x()), 2);
    form.dialog->reject();
}
