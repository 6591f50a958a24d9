/*
 * Drives EProductPage as a user would, through its chips, search field, card menus and
 * confirmation dialog, over a repository that logs each call and answers without suspending. The
 * tests compare that log with the cubit's state and with the widgets on screen, including their
 * sizes and positions. The page loads and rebuilds its grid through the event loop, so most steps
 * wait for a condition or spin for a moment before they check. Some tests also save pictures of
 * what they have built.
 */
#include "feature/product/eproduct/presentation/pages/eproduct_page.h"

#include "core/services/translator.h"
#include "feature/product/eproduct/domain/repositories/eproduct_repository.h"
#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"
#include "support/confirm_answer.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

// Answers every list call with the same `data`, whatever the filter or search, so the cards stay
// the same while the calls are checked. Actions leave `data` alone: a new status seen on the page
// comes from the cubit's own change.
class ModerationRepository final : public EProductRepository {
public:
    // The optional fields stay empty where a call has no such value, so an empty `status` on a
    // list call means that no status filter was sent.
    struct Call {
        QString what;
        std::optional<QString> status, search, barcode, reason;
        int page = 0;
    };
    QList<Call> calls;
    QJsonArray data;

    QCoro::Task<EProductAnswer> listProducts(int page, int, std::optional<QString> status, std::optional<QString>,
                                             std::optional<QString> search, std::optional<QString> barcode) override
    {
        calls.append(Call{.what = QStringLiteral("list"), .status = status, .search = search, .barcode = barcode, .page = page});
        // One page in total, however many items `data` holds, so scrolling a long grid gives no
        // reason to ask for a second page.
        co_return EProductAnswer{data, 1, page, int(data.size())};
    }
    // The co_return makes this a coroutine although it waits for nothing: the void append is
    // evaluated first, then the task completes.
    QCoro::Task<> approveProduct(QString) override { co_return calls.append(Call{.what = QStringLiteral("approve")}); }
    QCoro::Task<> rejectProduct(QString, QString reason) override
    {
        co_return calls.append(Call{.what = QStringLiteral("reject"), .reason = reason});
    }
    QCoro::Task<> suspendProduct(QString, QString reason) override
    {
        co_return calls.append(Call{.what = QStringLiteral("suspend"), .reason = reason});
    }
    QCoro::Task<> inactivateProduct(QString) override { co_return calls.append(Call{.what = QStringLiteral("inactivate")}); }
    QCoro::Task<> reactivateProduct(QString) override { co_return calls.append(Call{.what = QStringLiteral("reactivate")}); }
};

// Translated texts only for the pictures: other tests read the keys.
void moderationTexts()
{
    if (qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
        Translator::instance().load();
}

// No rejection reason is set; the tests that need one insert it. The submission time has no zone,
// which Qt reads as local time, so the hour shown does not depend on the machine's time zone.
QJsonObject moderationItem(const QString &id, const char *listing)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), QString(QStringLiteral("ទឹកដូង Young Coconut ") + id)},
                       {QStringLiteral("store_id"), QStringLiteral("s1")},
                       {QStringLiteral("store"), QJsonObject{{QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")}}},
                       {QStringLiteral("ecommerce_status"), QString::fromLatin1(listing)},
                       {QStringLiteral("ecommerce_submission_at"), QStringLiteral("2026-12-01T09:30:00")}};
}

// Gives the card's actions in menu order by cutting the prefix off their object names:
// "eproductAction_reject" becomes "reject". Comparing whole lists therefore checks the order too.
// The card must have its menu button, which is used without a test for null.
QStringList moderationMenu(QWidget *card)
{
    QStringList names;
    for (QAction *action : card->findChild<QToolButton *>(QStringLiteral("eproductCardMenu"))->menu()->actions())
        names << action->objectName().mid(QStringLiteral("eproductAction_").size());
    return names;
}

// With the administrator flag off, the page shows its message and leaves the repository alone,
// both when it opens and when a chip is clicked.
TEST(EProductPageTest, ANonAdministratorSeesWhyAndNothingIsAsked)
{
    auto repo = std::make_shared<ModerationRepository>();
    EProductPage page(repo, false, nullptr);
    page.resize(1366, 768);
    page.show();
    // Gives the event loop time to start a load; without it the empty log would prove little.
    spinFor(20);
    auto *message = page.findChild<QWidget *>(QStringLiteral("eproductMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(repo->calls.isEmpty());
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("eproductFilter_requested")), Qt::LeftButton);
    EXPECT_TRUE(repo->calls.isEmpty());
}

// Follows one page from its first load through every chip and a typed search, then checks which
// actions each listing status offers.
TEST(EProductPageTest, ChipsAndTheSearchReloadAndMenusFollowTheListing)
{
    moderationTexts();
    auto repo = std::make_shared<ModerationRepository>();
    repo->data = {moderationItem(QStringLiteral("a"), "requested"), moderationItem(QStringLiteral("b"), "public"),
                  moderationItem(QStringLiteral("c"), "suspended"), moderationItem(QStringLiteral("d"), "rejected")};
    EProductPage page(repo, true, nullptr);
    page.resize(1366, 768);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.cubit()->state().items().size() == 4; }));
    // Each chip sends a status different from the chip before it, so from the second one on the
    // wait below can end only with a new call. "All" sends no status at all.
    const QList<std::pair<const char *, std::optional<QString>>> chips{
        {"eproductFilter_requested", QStringLiteral("requested")}, {"eproductFilter_public", QStringLiteral("public")},
        {"eproductFilter_suspended", QStringLiteral("suspended")}, {"eproductFilter_rejected", QStringLiteral("rejected")},
        {"eproductFilter_all", std::nullopt}};
    for (const auto &[name, sent] : chips) {
        QTest::mouseClick(page.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return repo->calls.last().status == sent; })) << name;
    }

    const qsizetype before = repo->calls.size();
    // Typing four letters leaves a search pending and sends nothing yet.
    QTest::keyClicks(page.findChild<QLineEdit *>(), QStringLiteral("coco"));
    EXPECT_TRUE(page.searchPending());
    EXPECT_EQ(repo->calls.size(), before);
    // Ends the pending delay at once, so the test does not depend on its length. One call for the
    // whole word must follow, not one for each letter.
    page.fireSearchTimer();
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == before + 1; }));
    EXPECT_EQ(repo->calls.last().search, QStringLiteral("coco"));

    // The search loads the list again, so the menus are read once four cards are there.
    ASSERT_TRUE(waitUntil([&] { return page.findChildren<QFrame *>(QStringLiteral("eproductCard")).size() == 4; }));
    // Keyed by product id, so the checks do not depend on the order in which the cards are found.
    QHash<QString, QStringList> menus;
    for (QFrame *card : page.findChildren<QFrame *>(QStringLiteral("eproductCard")))
        menus.insert(card->property("productId").toString(), moderationMenu(card));
    EXPECT_EQ(menus.value(QStringLiteral("a")), (QStringList{QStringLiteral("approve"), QStringLiteral("reject")}));
    EXPECT_EQ(menus.value(QStringLiteral("b")),
              (QStringList{QStringLiteral("suspend"), QStringLiteral("inactivate"), QStringLiteral("reject")}));
    EXPECT_EQ(menus.value(QStringLiteral("c")), (QStringList{QStringLiteral("reactivate"), QStringLiteral("reject")}));
    EXPECT_EQ(menus.value(QStringLiteral("d")), QStringList{QStringLiteral("approve")});
    // All four products have the same submission time, so the first label found will do.
    auto *submitted = page.findChild<QLabel *>(QStringLiteral("eproductCardSubmitted"));
    ASSERT_NE(submitted, nullptr);
    // The expected text goes through t() as well, so the check holds with translations loaded and
    // with plain keys.
    EXPECT_EQ(submitted->text(), t("eproduct.card.submitted", {{"date", QStringLiteral("01 Dec 2026, 09:30")}}));
    saveScreenshot(&page, QStringLiteral("eproduct_grid_1366"));
}

// Opens the rejection twice on the same card: first with a blank reason and a refusal, then with a
// real reason. Only the second may reach the repository.
TEST(EProductPageTest, ABlankReasonKeepsTheDialogAndAReasonRejects)
{
    moderationTexts();
    auto repo = std::make_shared<ModerationRepository>();
    repo->data = {moderationItem(QStringLiteral("a"), "requested")};
    EProductPage page(repo, true, nullptr);
    page.resize(480, 860);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.findChild<QFrame *>(QStringLiteral("eproductCard")) != nullptr; }));
    QFrame *card = page.findChild<QFrame *>(QStringLiteral("eproductCard"));
    // Triggers the action without opening the menu. trigger() has to return while the dialog is
    // still open, since the lines that answer the dialog come after it.
    card->findChild<QToolButton *>(QStringLiteral("eproductCardMenu"))
        ->menu()
        ->findChild<QAction *>(QStringLiteral("eproductAction_reject"))
        ->trigger();
    // The one confirmation: a blank reason keeps its button off, Cancel sends nothing.
    QDialog *dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    auto *reason = dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"));
    ASSERT_TRUE(reason);
    reason->setText(QStringLiteral("   "));
    EXPECT_FALSE(testing::confirmationButton(dialog, true)->isEnabled());
    ASSERT_TRUE(testing::declineConfirmation(dialog));
    // A call sent by mistake gets time to show up before the log is checked.
    spinFor(50);
    // last() must not be called on an empty list, hence the first half of the condition.
    EXPECT_TRUE(repo->calls.isEmpty() || repo->calls.last().what != u"reject");
    card->findChild<QToolButton *>(QStringLiteral("eproductCardMenu"))
        ->menu()
        ->findChild<QAction *>(QStringLiteral("eproductAction_reject"))
        ->trigger();
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    saveScreenshot(dialog, QStringLiteral("eproduct_reason_dialog"));
    // The spaces around the reason are cut before it is sent: "  blurry pictures " arrives as
    // "blurry pictures".
    ASSERT_TRUE(testing::acceptConfirmation(dialog, QStringLiteral("  blurry pictures ")));
    ASSERT_TRUE(waitUntil([&] { return repo->calls.last().what == u"reject"; }));
    EXPECT_EQ(repo->calls.last().reason, QStringLiteral("blurry pictures"));
    // The repository's data still says requested, so the new status can come only from the change
    // the cubit makes in place.
    ASSERT_TRUE(waitUntil([&] { return page.cubit()->state().items()[0].ecommerceStatus == EcommerceStatus::rejected; }));
}

// Repeats the same walk at a wide and a narrow window: the cards, the open menu, then the reason
// dialog, which must lie wholly within the page.
TEST(EProductPageTest, TheGridItsMenuAndTheReasonDialogFitBothWindowSizes)
{
    moderationTexts();
    for (const auto &[width, height] : {std::pair{1366, 768}, std::pair{480, 860}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        auto repo = std::make_shared<ModerationRepository>();
        repo->data = {moderationItem(QStringLiteral("a"), "requested"), moderationItem(QStringLiteral("b"), "public"),
                      moderationItem(QStringLiteral("c"), "suspended"), moderationItem(QStringLiteral("d"), "rejected")};
        EProductPage page(repo, true, nullptr);
        page.resize(width, height);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.findChildren<QFrame *>(QStringLiteral("eproductCard")).size() == 4; }));
        spinFor(20);
        // The public product is picked because its menu has three entries, the most of the four,
        // and one of them, suspend, asks for a reason.
        QFrame *publicCard = nullptr;
        for (QFrame *card : page.findChildren<QFrame *>(QStringLiteral("eproductCard"))) {
            // A card's own position is relative to its parent inside the scroll area, so it is
            // mapped to the page before it is compared with the page's edges.
            const QRect inPage(card->mapTo(&page, QPoint(0, 0)), card->size());
            EXPECT_GE(inPage.left(), 0) << size;
            EXPECT_LE(inPage.right(), page.width()) << size;
            if (card->property("productId").toString() == u"b")
                publicCard = card;
        }
        ASSERT_NE(publicCard, nullptr);
        // The cards are laid out for the width the grid really has.
        auto *grid = page.findChild<QScrollArea *>(QStringLiteral("eproductGrid"));
        // Equal widths mean that the content neither runs out sideways nor keeps a layout made for
        // another width.
        EXPECT_EQ(grid->widget()->width(), grid->viewport()->width()) << size;
        const QString suffix = QString::fromStdString(size);
        saveScreenshot(&page, QStringLiteral("eproduct_grid_") + suffix);

        auto *button = publicCard->findChild<QToolButton *>(QStringLiteral("eproductCardMenu"));
        QMenu *menu = button->menu();
        // Opened under the button, its right edge on the button's, as a menu near the window's edge.
        menu->popup(button->mapToGlobal(QPoint(button->width() - menu->sizeHint().width(), button->height())));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        EXPECT_EQ(menu->actions().size(), 3);
        saveScreenshotWithPopup(&page, menu, QStringLiteral("eproduct_card_menu_") + suffix);
        // Triggering an action from code does not close an open menu, so it is hidden first and
        // does not stand over the dialog.
        menu->hide();

        menu->findChild<QAction *>(QStringLiteral("eproductAction_suspend"))->trigger();
        QDialog *dialog = testing::waitForConfirmation();
        ASSERT_TRUE(dialog);
        // Page and dialog are separate windows as far as positions go, so both are mapped to
        // screen coordinates before they are compared.
        const QRect pageOnScreen(page.mapToGlobal(QPoint(0, 0)), page.size());
        EXPECT_TRUE(pageOnScreen.contains(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()))) << size;
        dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("ផលិតផលក្លែងក្លាយ Counterfeit goods"));
        saveScreenshotWithPopup(&page, dialog, QStringLiteral("eproduct_reason_dialog_page_") + suffix);
        saveScreenshot(dialog, QStringLiteral("eproduct_reason_dialog_") + suffix);
        // Ends the dialog without suspending anything, so none is left open when the page goes and
        // the next size begins.
        dialog->reject();
    }
}

// A long name wraps over several lines at a narrow card and the card grows to hold them: no
// text of a card is cut at its foot or its right edge.
TEST(EProductPageTest, ACardHoldsEveryLineOfItsTexts)
{
    // Two window sizes give the cards different widths, so the long texts break at different
    // places.
    for (const auto &[width, height] : {std::pair{764, 602}, std::pair{1106, 746}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        auto repo = std::make_shared<ModerationRepository>();
        QJsonObject longName = moderationItem(QStringLiteral("a"), "requested");
        // insert() replaces the value already there, so the short name and store of the helper are
        // gone from this product alone. The other two cards keep short texts beside the tall one.
        longName.insert(QStringLiteral("name"), QStringLiteral("កាហ្វេទឹកដោះគោ · Milk Coffee Sachets of the Kampot hills, twenty-four"));
        longName.insert(QStringLiteral("store"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Siem Reap Crafts · សិប្បកម្ម and Sons Trading")}});
        repo->data = {longName, moderationItem(QStringLiteral("b"), "public"), moderationItem(QStringLiteral("c"), "rejected")};
        EProductPage page(repo, true, nullptr);
        page.resize(width, height);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.findChildren<QFrame *>(QStringLiteral("eproductCard")).size() == 3; }));
        // Lets the layout settle, since the heights of wrapped labels depend on the widths the
        // cards finally get.
        spinFor(20);
        for (QFrame *card : page.findChildren<QFrame *>(QStringLiteral("eproductCard"))) {
            // The pills read translation keys here, far longer than their texts.
            for (QLabel *label : card->findChildren<QLabel *>()) {
                // Empty and hidden labels show no text that could be cut, so their sizes say
                // nothing.
                if (label->text().isEmpty() || !label->isVisible() || label->objectName().endsWith(u"Status")
                    || label->objectName().endsWith(u"Listing"))
                    continue;
                const std::string what = size + " " + label->objectName().toStdString();
                const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
                // Finds a label that sticks out of its card. A label can lie inside the card and
                // still be too small for its own text, which is what the next check is for.
                EXPECT_TRUE(card->rect().contains(inCard)) << what;
                // The height a wrapped label needs depends on its width, so it is asked for at the
                // width it has now. A label on a single line needs the full width of its size hint
                // instead.
                if (label->wordWrap())
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what;
                else
                    EXPECT_GE(label->width(), label->sizeHint().width()) << what;
            }
        }
    }
}

// Puts a long and a short reason side by side: the long one is cut to three lines and kept whole
// in the tooltip, the short one is shown as it is without a tooltip.
TEST(EProductPageTest, ALongRejectionReasonEndsInAnEllipsisOnItsThirdLine)
{
    auto repo = std::make_shared<ModerationRepository>();
    // "second picture" stands at the very end, so finding it in the tooltip shows that the reason
    // was kept to its last words.
    const QString why = QStringLiteral("រូបភាពងងឹតពេក · The pictures are too dark, the label cannot be read, the weight is missing "
                                       "from the title and the price differs from the one on the package in the second picture");
    QJsonObject rejected = moderationItem(QStringLiteral("a"), "rejected");
    rejected.insert(QStringLiteral("ecommerce_rejection_reason"), why);
    QJsonObject brief = moderationItem(QStringLiteral("b"), "rejected");
    brief.insert(QStringLiteral("ecommerce_rejection_reason"), QStringLiteral("Dark"));
    repo->data = {rejected, brief};
    EProductPage page(repo, true, nullptr);
    page.resize(1024, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.findChildren<QLabel *>(QStringLiteral("eproductCardReason")).size() == 2; }));
    spinFor(20);
    for (QLabel *reason : page.findChildren<QLabel *>(QStringLiteral("eproductCardReason"))) {
        // Either sign marks the long reason. If its tooltip were missing, the visible text would
        // still send it to the right branch, where the tooltip check then fails.
        const bool longOne = reason->toolTip().contains(u"second picture") || reason->text().contains(u"pictures");
        // The label's text holds real line breaks, so the lines can be counted and measured one by
        // one.
        const QStringList lines = reason->text().split(u'\n');
        if (longOne) {
            EXPECT_EQ(lines.size(), 3) << reason->text().toStdString();
            EXPECT_TRUE(reason->text().endsWith(u'…')) << reason->text().toStdString();
            EXPECT_TRUE(reason->toolTip().contains(u"second picture")) << "the whole reason is its tooltip";
        } else {
            EXPECT_EQ(reason->text(), t("eproduct.card.reason", {{"reason", QStringLiteral("Dark")}}));
            EXPECT_TRUE(reason->toolTip().isEmpty());
        }
        // Every line shown fits the label, which holds them all.
        EXPECT_GE(reason->height(), lines.size() * reason->fontMetrics().lineSpacing()) << reason->text().toStdString();
        for (const QString &line : lines)
            EXPECT_LE(reason->fontMetrics().horizontalAdvance(line), reason->width()) << line.toStdString();
    }
}

// An action chosen with the mouse in a card's menu changes the card, and the grid is built
// again while the menu's own mouse handler still runs: the old card, its button and the menu
// leave the screen at once and go only once that handler is over.
TEST(EProductPageTest, AMenuActionChosenWithTheMouseRebuildsTheGridAfterTheClick)
{
    struct Case {
        const char *listing;
        const char *action;
    };
    // Both actions run without a reason dialog and end with a public product, so the checks after
    // the click are the same for both.
    for (const Case &c : {Case{"requested", "approve"}, Case{"suspended", "reactivate"}}) {
        SCOPED_TRACE(c.action);
        auto repo = std::make_shared<ModerationRepository>();
        repo->data = {moderationItem(QStringLiteral("a"), c.listing)};
        EProductPage page(repo, true, nullptr);
        page.resize(1366, 768);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.findChild<QFrame *>(QStringLiteral("eproductCard")) != nullptr; }));
        // A QPointer turns null when its widget is deleted, so the test can ask whether the card
        // and the menu still exist without touching freed memory.
        QPointer<QFrame> card = page.findChild<QFrame *>(QStringLiteral("eproductCard"));
        auto *button = card->findChild<QToolButton *>(QStringLiteral("eproductCardMenu"));
        QPointer<QMenu> menu = button->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        QAction *action = menu->findChild<QAction *>(QStringLiteral("eproductAction_") + QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        // The point is in the menu's own coordinates, as the mouse calls below expect.
        const QPoint at = menu->actionGeometry(action).center();
        // Moving there first makes the entry the menu's current one, as it would be with a real
        // mouse.
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        // mouseClick() returns after the menu has handled the release, and no wait stands in
        // between. A menu deleted inside its handler would already be null here.
        ASSERT_FALSE(menu.isNull()) << "the menu is not deleted inside its own mouse handler";
        ASSERT_FALSE(card.isNull());
        EXPECT_FALSE(card->isVisible()) << "the old card leaves the screen at once";

        ASSERT_TRUE(waitUntil([&] { return repo->calls.last().what == QString::fromLatin1(c.action); }));
        EXPECT_EQ(page.cubit()->state().items()[0].ecommerceStatus, EcommerceStatus::public_);
        // The deletion was put off until control is back in the event loop, which this wait runs.
        ASSERT_TRUE(waitUntil([&] { return menu.isNull() && card.isNull(); })) << "the old card and its menu go after the click";
        const QList<QFrame *> cards = page.findChildren<QFrame *>(QStringLiteral("eproductCard"));
        ASSERT_EQ(cards.size(), 1);
        // The one card left is a new one, and its menu already offers the actions of a public
        // product.
        EXPECT_EQ(moderationMenu(cards.first()),
                  (QStringList{QStringLiteral("suspend"), QStringLiteral("inactivate"), QStringLiteral("reject")}));
    }
}

// Tells two kinds of rebuild apart: after an action on one product the scroll position stays,
// after a newly loaded list it goes back to the top.
TEST(EProductPageTest, AnActionOnARowKeepsTheGridWhereItWasAndANewListStartsAtTheTop)
{
    auto repo = std::make_shared<ModerationRepository>();
    for (int i = 0; i < 40; ++i)
        repo->data.append(moderationItem(QString::number(i), "requested"));
    EProductPage page(repo, true, nullptr);
    page.resize(1024, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.findChildren<QFrame *>(QStringLiteral("eproductCard")).size() == 40; }));
    QScrollBar *bar = page.findChild<QScrollArea *>(QStringLiteral("eproductGrid"))->verticalScrollBar();
    // A range above 600 puts the middle at 300 or more, far enough from both ends that a jump to
    // the top or bottom would be seen.
    ASSERT_GT(bar->maximum(), 600);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();

    (void)page.cubit()->approve(QStringLiteral("30"));
    // The call is logged before the cubit has finished, so the wait also needs `isActing` to be
    // off again.
    ASSERT_TRUE(waitUntil([&] { return repo->calls.last().what == u"approve" && !page.cubit()->state().isActing; }));
    // Gives the grid time to be rebuilt, since the position is at risk during that rebuild.
    spinFor(20);
    EXPECT_EQ(bar->value(), place);

    // The new list has 41 products, long enough to scroll as well. A bar at 0 therefore means that
    // the page went to the top, not that there was nothing to scroll.
    repo->data = {moderationItem(QStringLiteral("x"), "public")};
    for (int i = 0; i < 40; ++i)
        repo->data.append(moderationItem(QStringLiteral("y") + QString::number(i), "public"));
    (void)page.cubit()->loadProducts(1);
    // Waits for the new first card itself; a count of cards could be met while the old list is
    // still shown.
    ASSERT_TRUE(waitUntil([&] {
        auto *card = page.findChild<QFrame *>(QStringLiteral("eproductCard"));
        return card && card->property("productId") == QStringLiteral("x");
    }));
    EXPECT_EQ(bar->value(), 0) << "another list is not opened half way down";
}

// Pins the step between 950 and 949, where one pixel less gives the next smaller pair, and checks
// that 599 already falls to the smallest of the three. gridFor() is asked directly, so no page has
// to be built.
TEST(EProductPageTest, TheGridFollowsTheWindowWidth)
{
    EXPECT_EQ(EProductPage::gridFor(950), std::make_pair(4, 24));
    EXPECT_EQ(EProductPage::gridFor(949), std::make_pair(2, 20));
    EXPECT_EQ(EProductPage::gridFor(599), std::make_pair(1, 16));
}

} // namespace
} // namespace zv::testing
