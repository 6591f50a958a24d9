/*
 * Builds a real reviews page over an in-memory repository and drives it through its widgets:
 * clicks, typed keys, scrolling and resizing. Each test shapes the repository's reviews first,
 * then calls open(), which loads the permissions, creates the page and by default waits for the
 * first list. Actions travel from a card, the reply dialog, the search field or the filter sheet
 * to the repository, whose recorded calls are checked next to what the page then shows. The
 * repository is shared by test and page, so its failure flags and gates can be switched while a
 * request is under way. Work finishes asynchronously, so expected changes are polled for, while
 * the absence of a request is checked after a short spin.
 */
#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "feature/product_review/presentation/pages/product_reviews_page.h"
#include "feature/product_review/presentation/widgets/reply_dialog.h"
#include "feature/product_review/presentation/widgets/review_card.h"
#include "feature/product_review/presentation/widgets/review_filter_sheet.h"
#include "feature/product_review/presentation/widgets/review_results_view.h"
#include "../../review_fixture_test.h"
#include "support/confirm_answer.h"
#include "support/menu_entry.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QMap>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "support/applied_theme.h"
#include "support/readability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zv {
namespace {

// Permission source for the tests: it answers with a catalog of one role, built from the pairs
// listed in grants. The list is read when the catalog is requested, so it has to be filled before
// PermissionCubit::load() runs.
class ReviewGrants final : public PermissionRepository {
public:
    // Resource first, action second, for example review and manage.
    QList<std::pair<QString, QString>> grants;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        for (const auto &[resource, action] : grants) {
            PermissionEntity p;
            p.resource = resource;
            p.action = action;
            role.permissions.append(p);
        }
        // The outer braces build the catalog, the inner ones its list of a single role.
        co_return RolePermissionCatalogEntity{{role}};
    }
};

// Shared ground for the page tests. SetUp prepares a session and three reviews but no page, so a
// test can still replace the reviews or the repository's behaviour before open() loads them.
class ProductReviewsPageTest : public testing::ReviewServiceFixture {
protected:
    void SetUp() override
    {
        ReviewServiceFixture::SetUp();
        auth = std::make_shared<AuthService>();
        // The session is saved before a PermissionCubit exists, because open() hands this same
        // auth to each one it makes.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        // The session's queued notice must not reach the permission holders made later.
        QCoreApplication::processEvents();
        // Tests count on these roles: r1 is unanswered and has a photo, r2 already carries an
        // answer, and r3 has the lowest rating. A test that needs other data clears the list or
        // appends to it before open().
        repo->all = {testing::sampleReview(QStringLiteral("r1"), 5),
                     testing::sampleReview(QStringLiteral("r2"), 3, QStringLiteral("Thank you!")),
                     testing::sampleReview(QStringLiteral("r3"), 1)};
        // The picture address is on the local machine, so the tests need no outside host.
        repo->all[0].images = {QStringLiteral("http://127.0.0.1:1/none.png")};
    }
    void TearDown() override
    {
        // The page holds a plain pointer to the cubit, so it goes first. Swapping these two resets
        // would leave a live page pointing at a destroyed cubit.
        page.reset();
        permissions.reset();
        ReviewServiceFixture::TearDown();
    }
    // Replaces the permissions and the page. The view grant is given in both cases; manage adds
    // the right to reply. The wait uses ASSERT_TRUE, which returns from this function alone, so
    // after a timeout the failure is recorded but the calling test runs on.
    void open(bool manage = true, QSize size = QSize(1366, 768), bool waitLoaded = true)
    {
        auto grants = std::make_shared<ReviewGrants>();
        grants->grants = {{QStringLiteral("review"), QStringLiteral("view")}};
        if (manage)
            grants->grants.append({QStringLiteral("review"), QStringLiteral("manage")});
        permissions = std::make_unique<PermissionCubit>(grants, auth);
        // Loaded to the end before the page is built, so the page's guards start from the settled
        // grants and not from an empty set.
        testing::await(permissions->load());
        page = std::make_unique<ProductReviewsPage>(repo, permissions.get());
        // Sized before it is shown, so the first layout already uses the width under test.
        page->resize(size);
        page->show();
        if (waitLoaded)
            ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().initialLoading(); }));
        QCoreApplication::processEvents();
    }
    // Finds the card showing a review now. The results view makes cards just around the visible
    // part and keeps spare ones hidden, so hidden cards are passed over, and a review scrolled far
    // away gives null. Look the card up again after a reload or a scroll, since a kept pointer may
    // by then show another review.
    ReviewCard *card(const QString &id) const
    {
        for (ReviewCard *c : page->findChildren<ReviewCard *>())
            if (c->review().id == id && c->isVisible())
                return c;
        return nullptr;
    }
    // Goes by visibility and not by existence, so a dialog that has closed but is still a child of
    // the page counts as gone.
    ReplyDialog *replyDialog() const
    {
        for (ReplyDialog *d : page->findChildren<ReplyDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Gives an empty string when no label of that name is visible, which lets a wait poll it
    // before the label appears.
    QString visibleText(const char *objectName) const
    {
        for (QLabel *label : page->findChildren<QLabel *>(QLatin1String(objectName)))
            if (label->isVisible())
                return label->text();
        return QString();
    }
    // Null means that no button of that name is visible, which tests also use to prove that an
    // action is not offered.
    QPushButton *visibleButton(const char *objectName) const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QLatin1String(objectName)))
            if (b->isVisible())
                return b;
        return nullptr;
    }

    std::shared_ptr<AuthService> auth;
    // Made together with the fixture, so SetUp can fill it before a page exists. The page shares
    // it, and tests read its recorded lists, replies and deletes.
    std::shared_ptr<testing::GatedReviewRepository> repo = std::make_shared<testing::GatedReviewRepository>();
    // Declared before page, so even plain member destruction would release the page first.
    std::unique_ptr<PermissionCubit> permissions;
    std::unique_ptr<ProductReviewsPage> page;
};

// The reply button's label is shown whole inside the card's row, at both desk widths.
TEST_F(ProductReviewsPageTest, TheReplyButtonIsNotCut)
{
    // Kept alive for the whole test, since the colour checks below compare painted pixels with the
    // current scheme.
    const testing::AppliedTheme theme;
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        open(true, size);
        auto *button = card(QStringLiteral("r1"))->findChild<QPushButton *>(QStringLiteral("reviewCardReplyButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // A button squeezed by its row would be lower than its own size hint; the next check looks
        // for cut text across the whole row.
        EXPECT_GE(button->height(), button->sizeHint().height()) << size.width();
        EXPECT_TRUE(testing::clippedTexts(button->parentWidget()).isEmpty()) << size.width();
        // Its primary icon and label read: the button is no primary block that hides the icon.
        const QImage picture = button->grab().toImage();
        // Sampled 4 pixels in from the right edge at half height, a spot meant to hold background
        // and not icon or label.
        const QColor fill = QColor::fromRgb(picture.pixel(picture.width() - 4, picture.height() / 2));
        const QColor primary = AppTheme::current().scheme().primary;
        // Distance between two colours as their largest channel difference: (10, 20, 30) and (10,
        // 80, 50) differ by 0, 60 and 20, which gives 60.
        const auto apart = [](const QColor &a, const QColor &b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        };
        EXPECT_GE(apart(fill, primary), 60) << size.width() << " " << qPrintable(fill.name());
        // Counts near-primary pixels in the left third, where the icon sits. The limit of 40 lies
        // below the 60 demanded of the fill, so background like the sampled spot adds nothing and
        // the 20 pixels must come from drawn ink.
        int iconInk = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width() / 3; ++x)
                iconInk += apart(QColor::fromRgb(picture.pixel(x, y)), primary) < 40 ? 1 : 0;
        EXPECT_GE(iconInk, 20) << size.width() << ": the icon shows";
    }
}

// Opens the page with and without the manage grant and checks both ends of each guard: its
// decision through isAllowed(), and the effect on the wrapped control through the child's
// visibility.
TEST_F(ProductReviewsPageTest, ReplyControlsNeedTheManagePermission)
{
    for (const bool manage : {true, false}) {
        open(manage);
        // r1 has no answer and so carries the reply button, while r2 is answered and carries the
        // menu; both cards are needed to cover the two guards.
        auto *button = card(QStringLiteral("r1"))->findChild<PermissionGuard *>(QStringLiteral("reviewCardReplyButtonGuard"));
        auto *menu = card(QStringLiteral("r2"))->findChild<PermissionGuard *>(QStringLiteral("reviewCardReplyMenuGuard"));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(button->isAllowed(), manage);
        EXPECT_EQ(menu->isAllowed(), manage);
        EXPECT_EQ(button->child()->isVisible(), manage);
        EXPECT_EQ(menu->child()->isVisible(), manage);
        // The 2 is no count of the loaded cards, since SetUp provides a single five-star review.
        // It is the summary's own figure, and it has to show with either grant.
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("reviewSummaryCount5"))->text(), QStringLiteral("2"));
        // Without the permission the answer and its badge still show.
        EXPECT_EQ(card(QStringLiteral("r2"))->findChild<QLabel *>(QStringLiteral("reviewCardReplyText"))->text(),
                  QStringLiteral("Thank you!"));
        EXPECT_TRUE(card(QStringLiteral("r2"))->findChild<QWidget *>(QStringLiteral("reviewCardReply"))->isVisible());
        EXPECT_TRUE(card(QStringLiteral("r2"))->findChild<QLabel *>(QStringLiteral("reviewRepliedBadge"))->isVisible());
        // Released before the next open() replaces the permissions this page points at.
        page.reset();
    }
}

// Takes one dialog through three outcomes: blank text refused before it reaches the repository, a
// failed request that leaves the dialog open, and a success that closes it and updates the card.
TEST_F(ProductReviewsPageTest, ASentReplyIsSentOnceAndToastedAndAFailureStaysReadable)
{
    open();
    testing::ToastRecorder toasts(page.get());
    card(QStringLiteral("r1"))->findChild<QPushButton *>(QStringLiteral("reviewCardReplyButton"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
    ReplyDialog *dialog = replyDialog();
    auto *send = dialog->findChild<QPushButton *>(QStringLiteral("replySend"));
    EXPECT_EQ(send->text(), QStringLiteral("Send reply"));
    // Three spaces count as empty, so the text is judged after trimming.
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("   "));
    send->click();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("replyError"))->text(), QStringLiteral("Reply cannot be empty"));
    EXPECT_TRUE(repo->replies.isEmpty());

    // A failure shows its readable text and the dialog stays.
    repo->failReplies = true;
    // Padded on purpose: the later check expects plain "ok". The text is typed once and the retry
    // below sends it again, which also proves that a failure keeps what was written.
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("  ok  "));
    send->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("replyError"))->text(),
              errorMessage(std::runtime_error("reply failed")));
    EXPECT_TRUE(dialog->isVisible());

    // The list is cleared so that the count below covers the presses after the failure and nothing
    // from the failed attempt.
    repo->failReplies = false;
    repo->replies.clear();
    // The gate keeps the next request unfinished, so the second and third presses arrive while the
    // first is still being sent. Without it the first could finish early and the test would prove
    // nothing about repeated presses.
    repo->replyGate = std::make_shared<testing::ReviewGate>();
    send->click();
    send->click();
    // A real mouse event as well as click(), so both ways of pressing the button are covered.
    QTest::mouseClick(send, Qt::LeftButton);
    // Read while the gate is still closed: one request has arrived and the other two presses added
    // none. Each entry pairs the review id with the text.
    EXPECT_EQ(repo->replies.size(), 1);
    EXPECT_EQ(repo->replies[0].second, QStringLiteral("ok"));
    repo->replyGate->open();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply sent")); }));
    // The card is looked up afresh on each poll, since the update may leave another card showing
    // r1, or none for a moment.
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() == nullptr && card(QStringLiteral("r1"))
                                                && card(QStringLiteral("r1"))->review().hasReply(); }));
}

// Follows the answered review r2 through an edit, a cancelled delete, a failed delete and a
// successful one, and checks the toast of each attempt that is sent.
TEST_F(ProductReviewsPageTest, ChangingAndDeletingAReplyToastTheirOutcome)
{
    open();
    testing::ToastRecorder toasts(page.get());
    // Fetches the card and its menu at each use, because an earlier step may have updated the list
    // and left an old pointer showing something else.
    auto trigger = [this](const char *action) {
        auto *menu = card(QStringLiteral("r2"))->findChild<QMenu *>(QStringLiteral("reviewCardReplyActions"));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                testing::pressMenuEntry(a);
    };
    // Delete reply reads in the error colour; Edit in the menu's own.
    for (QAction *a : card(QStringLiteral("r2"))->findChild<QMenu *>(QStringLiteral("reviewCardReplyActions"))->actions())
        EXPECT_EQ(testing::menuEntryInk(a), a->objectName() == QLatin1String("reviewCardDeleteReply")
                                                ? AppTheme::current().scheme().error
                                                : QColor()) << a->text().toStdString();
    // The same dialog serves new and existing answers; for an existing one it opens with the old
    // text, and its button says Save and not Send.
    trigger("reviewCardEditReply");
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
    EXPECT_EQ(replyDialog()->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->toPlainText(),
              QStringLiteral("Thank you!"));
    EXPECT_EQ(replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->text(), QStringLiteral("Save reply"));
    // Pressed without changing the text: an unchanged answer is still saved and reported.
    replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply updated")); }));

    // Waits for the confirmation to appear before accepting it, as it opens some time after the
    // menu entry is pressed.
    auto confirmDelete = [] { EXPECT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation())); };
    // The one confirmation: Return is Cancel, and nothing is sent.
    trigger("reviewCardDeleteReply");
    ASSERT_TRUE(testing::declineConfirmation(testing::waitForConfirmation(), true));
    // Nothing signals that a request was not made, so the event loop runs for 50 ms to give an
    // unwanted one time to show up.
    testing::spinFor(50);
    EXPECT_TRUE(repo->deletes.isEmpty());
    repo->failReplies = true;
    trigger("reviewCardDeleteReply");
    confirmDelete();
    const QString failed = QStringLiteral("Failed to delete reply: ") + errorMessage(std::runtime_error("x"));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(failed); }));
    repo->failReplies = false;
    // The failed delete must leave the review in the list; its card has to be visible before its
    // menu can be used again.
    ASSERT_TRUE(testing::waitUntil([this] { return card(QStringLiteral("r2")) != nullptr; }));
    trigger("reviewCardDeleteReply");
    confirmDelete();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply deleted")); }));
    ASSERT_TRUE(testing::waitUntil([this] { return card(QStringLiteral("r2")) && !card(QStringLiteral("r2"))->review().hasReply(); }));
    // Two entries from three attempts: the repository records a delete even when it fails, and the
    // cancelled one never reached it.
    EXPECT_EQ(repo->deletes, QStringList({QStringLiteral("r2"), QStringLiteral("r2")}));
}

// Walks through the three states without cards: no reviews at all, none matching a filter, and a
// failed load. Each has its own title, and the last two offer a button that asks the repository
// again.
TEST_F(ProductReviewsPageTest, EmptyAndFailedListsSayWhyAndOfferTheWayOut)
{
    // Emptied before open(), so the very first load already finds nothing.
    repo->all.clear();
    open();
    EXPECT_EQ(visibleText("reviewsEmptyTitle"), QStringLiteral("No reviews yet"));
    // With the default filter there is nothing to clear, so the button must not be offered.
    EXPECT_EQ(visibleButton("reviewsClearFilters"), nullptr);

    // Sets the filter straight on the cubit, as this test is about the result and not about the
    // filter sheet. Only the rating differs from the current filter.
    page->cubit().updateFilter(withReviewFilter(*page->cubit().state().filter(), [](ProductReviewFilter &f) { f.rating = 5; }));
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsEmptyTitle") == u"No reviews match these filters"; }));
    // Requests are counted from here, so the click is proved by exactly one more entry.
    const qsizetype before = repo->lists.size();
    ASSERT_NE(visibleButton("reviewsClearFilters"), nullptr);
    visibleButton("reviewsClearFilters")->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == before + 1; }));
    EXPECT_FALSE(repo->lists.last()->query.rating);
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsEmptyTitle") == u"No reviews yet"; }));

    // Holding the lists leaves the next request waiting at its gate, so it can be marked as
    // failing before it is released. Opening the gate before setting fail could let it succeed.
    repo->holdLists = true;
    page->cubit().updateFilter(withReviewFilter(*page->cubit().state().filter(), [](ProductReviewFilter &f) { f.rating = 2; }));
    repo->lists.last()->fail = true;
    repo->lists.last()->gate->open();
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsErrorTitle") == u"Couldn't load reviews"; }));
    // Lifted before the retry, so that the new request is not held as well.
    repo->holdLists = false;
    const qsizetype failedAt = repo->lists.size();
    visibleButton("reviewsRetry")->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == failedAt + 1; }));
}

// Proves that the search waits for a pause in typing: three keys give one request, which carries
// the whole text.
TEST_F(ProductReviewsPageTest, QuickTypingSearchesOnceForTheLastText)
{
    open();
    const qsizetype before = repo->lists.size();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("reviewsSearch"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("abc"));
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == before + 1; }));
    // Stays on for 450 ms after the first request, so that a late second one for the same typing
    // would be counted too.
    testing::spinFor(450);
    ASSERT_EQ(repo->lists.size(), before + 1);
    EXPECT_EQ(repo->lists.last()->query.query, QStringLiteral("abc"));
}

TEST_F(ProductReviewsPageTest, LayoutFollowsTheWindow)
{
    // One window size with what it must give: layout, side margin, number of card columns, whether
    // summary and controls share a row, and whether the summary is compact.
    struct Case {
        QSize size;
        ReviewsLayout layout;
        int margin;
        int columns;
        bool sideBySide;
        bool compact;
    };
    // 950 and 949 stand on either side of the desktop limit. 949x700 is wider than tall and gets
    // two columns, while 800x900 is taller than wide and gets one with the summary above the
    // controls.
    const Case cases[] = {
        {{1366, 768}, ReviewsLayout::desktop, 32, 3, true, false},
        {{950, 700}, ReviewsLayout::desktop, 32, 3, true, false},
        {{949, 700}, ReviewsLayout::tabletLandscape, 28, 2, true, false},
        {{800, 900}, ReviewsLayout::tabletPortrait, 20, 1, false, false},
        {{599, 860}, ReviewsLayout::mobile, 12, 1, false, true},
    };
    // Twelve more on top of the three from SetUp, so there are enough cards for each of three
    // columns. Ratings run 1 to 5 and start over: i = 4 gives 5, i = 5 gives 1.
    for (int i = 0; i < 12; ++i)
        repo->all.append(testing::sampleReview(QStringLiteral("m%1").arg(i), 1 + i % 5));
    for (const Case &c : cases) {
        // The free functions are checked first and the live page after them, so a failure tells
        // whether the rule or its use is wrong.
        EXPECT_EQ(reviewsLayoutFor(c.size), c.layout);
        EXPECT_EQ(reviewsSideMargin(c.layout), c.margin);
        EXPECT_EQ(reviewsColumnCount(c.layout), c.columns);
        open(true, c.size);
        const QString at = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
        EXPECT_EQ(page->layoutMode(), c.layout) << at.toStdString();
        auto *results = page->findChild<ReviewResultsView *>();
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->columns(), c.columns) << at.toStdString();
        // Cards in one column share their left edge, so the number of different left edges is the
        // number of columns really laid out.
        QSet<int> lefts;
        for (const QRect &r : results->itemRects())
            lefts.insert(r.left());
        EXPECT_EQ(lefts.size(), c.columns) << at.toStdString();
        auto *summary = page->findChild<ReviewSummaryCard *>();
        auto *controls = page->findChild<QWidget *>(QStringLiteral("reviewsControls"));
        // The summary's geometry is relative to its own parent; adding the parent's position puts
        // it in the same coordinates as the controls.
        const QRect s = summary->geometry().translated(summary->parentWidget()->pos());
        const QRect k = controls->geometry();
        if (c.sideBySide) {
            // QRect::right() is the last pixel inside, hence the extra 1: a summary from 0 with
            // width 100 has right 99, and controls at 116 give 116 - 99 - 1 = 16.
            EXPECT_EQ(k.left() - s.right() - 1, 16) << at.toStdString();
            EXPECT_EQ(s.top(), k.top()) << at.toStdString();
            // The row is shared three to two in favour of the summary, with a little room for
            // rounding.
            EXPECT_NEAR(double(s.width()) / k.width(), 1.5, 0.05) << at.toStdString();
        } else {
            EXPECT_EQ(k.top() - s.bottom() - 1, 12) << at.toStdString();
        }
        EXPECT_EQ(summary->isCompact(), c.compact) << at.toStdString();
        // Each size starts from a new page, so nothing carries over from the layout before.
        page.reset();
    }
}

// Checks the column layout from its rectangles, which exist for all 30 reviews, and then that far
// fewer card widgets than that were created.
TEST_F(ProductReviewsPageTest, MasonryCardsKeepTheirHeightsAndAreMadeOnlyInView)
{
    repo->all.clear();
    for (int i = 0; i < 30; ++i) {
        ProductReview review = testing::sampleReview(QStringLiteral("k%1").arg(i), 1 + i % 5);
        // Spreads the comment lengths so that cards differ in height: i = 0 gives 1 word, i = 5
        // gives 36, i = 6 wraps round to 3.
        review.comment = QString(QStringLiteral("Word ")).repeated(1 + (i * 7) % 40);
        if (i % 3 == 0)
            review.title = QStringLiteral("A title");
        repo->all.append(review);
    }
    open(true, QSize(1366, 768));
    // open() brings the first page of reviews; these two loads bring the rest, up to the 30
    // checked below.
    for (int i = 0; i < 2; ++i)
        testing::await(page->cubit().loadMore());
    QCoreApplication::processEvents();
    auto *results = page->findChild<ReviewResultsView *>();
    ASSERT_EQ(results->itemRects().size(), 30);
    // Each column's cards stand 8 apart; the columns 14 apart.
    QMap<int, QList<QRect>> columns;
    for (const QRect &r : results->itemRects())
        columns[r.left()].append(r);
    ASSERT_EQ(columns.size(), 3);
    // QMap keeps its keys sorted, so the first two entries are neighbouring columns from the left.
    const QList<int> lefts = columns.keys();
    EXPECT_EQ(lefts[1] - (lefts[0] + columns[lefts[0]].first().width()), 14);
    // The rectangles were appended in review order, and within a column that order must run from
    // top to bottom. A card ending at pixel 99 is followed by one starting at 108: 108 - 99 - 1 =
    // 8.
    for (const QList<QRect> &column : columns)
        for (int i = 1; i < column.size(); ++i)
            EXPECT_EQ(column[i].top() - column[i - 1].bottom() - 1, 8);
    // All cards are as wide as the first. heightFor() gives a height without a widget, which is
    // how reviews that have no card yet can still have their place.
    const int width = results->itemRects().first().width();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(results->itemRects()[i].height(), ReviewCard::heightFor(page->cubit().state().items()[i], width, true));
    QSet<int> heights;
    for (const QRect &r : results->itemRects())
        heights.insert(r.height());
    EXPECT_GT(heights.size(), 3) << "cards keep their own heights";
    // Counts widgets and not rectangles: more than none, yet fewer than the reviews.
    const qsizetype made = results->cards().size();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30) << "only the cards in view and around it";
    for (ReviewCard *c : results->cards())
        EXPECT_EQ(c->height(), c->geometry().height());
}

// Scrolls a long list down and back up and compares each visible card with the review at its
// index. Cards are reused for other reviews, so any text, photo or button left from an earlier
// review would show up as a mismatch.
TEST_F(ProductReviewsPageTest, CardsLeavingTheViewShowTheReviewsComingIntoItWhereverTheSellerScrolls)
{
    repo->all.clear();
    // The optional parts repeat at different intervals, so a reused card meets many combinations:
    // review 1 has a title but no answer or photo, while review 10 has an answer and a photo but
    // no title or product.
    for (int i = 0; i < 60; ++i) {
        ProductReview review = testing::sampleReview(QStringLiteral("s%1").arg(i), 1 + i % 5);
        review.comment = QStringLiteral("Review %1:").arg(i) + QString(QStringLiteral(" good")).repeated(1 + (i * 11) % 30);
        review.user = ReviewUser{QStringLiteral("Customer %1").arg(i), std::nullopt, std::nullopt};
        if (i % 2 == 0)
            review.reply = QStringLiteral("Thanks, customer %1").arg(i);
        if (i % 4 == 1)
            review.title = QStringLiteral("Title %1").arg(i);
        if (i % 5 == 0)
            review.images = {QStringLiteral("http://127.0.0.1:1/p%1.png").arg(i)};
        if (i % 7 == 3)
            review.product.reset();
        repo->all.append(review);
    }
    open(true, QSize(1366, 768));
    // Loads until all 60 are in, however many reviews one page holds, so that scrolling later
    // meets a complete list.
    while (page->cubit().state().items().size() < 60)
        testing::await(page->cubit().loadMore());
    QCoreApplication::processEvents();
    auto *results = page->findChild<ReviewResultsView *>();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("reviewsList"));
    ASSERT_EQ(results->itemRects().size(), 60);
    const QList<ProductReview> &items = page->cubit().state().items();
    // A missing label and a hidden one both read as empty text, which can be compared directly
    // with an optional field that has no value.
    auto shownLabel = [](ReviewCard *c, const char *name) {
        auto *label = c->findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisible() ? label->text() : QString();
    };
    // The most cards shown at once at any scroll stop; at the end it must equal the number of
    // cards ever created.
    qsizetype peak = 0;
    // Runs at each scroll stop. It first matches the visible widgets with the view's own list,
    // then goes through all 60 indexes and checks those that have a card now.
    auto checkCards = [&](int y) {
        const std::string at = "at " + std::to_string(y);
        int shown = 0;
        // Looks at the direct children, which include spare cards the view no longer lists; one of
        // those left visible would make the count too high.
        for (ReviewCard *c : results->findChildren<ReviewCard *>(Qt::FindDirectChildrenOnly))
            shown += c->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, results->cards().size()) << at << ": no card outside the list of those shown";
        peak = std::max(peak, results->cards().size());
        for (int i = 0; i < 60; ++i) {
            ReviewCard *c = results->cardAt(i);
            if (!c)
                continue;
            const ProductReview &review = items.at(i);
            const std::string where = at + ", review " + std::to_string(i);
            // An assertion, because the checks below make no sense on the wrong review. It leaves
            // just this lambda, and the scrolling goes on.
            ASSERT_EQ(c->review(), review) << where;
            EXPECT_EQ(c->geometry(), results->itemRects().at(i)) << where;
            EXPECT_EQ(shownLabel(c, "reviewCardUser"), review.user->displayName()) << where;
            EXPECT_EQ(shownLabel(c, "reviewCardComment"), review.comment) << where;
            EXPECT_EQ(shownLabel(c, "reviewCardTitle"), review.title.value_or(QString())) << where;
            EXPECT_EQ(shownLabel(c, "reviewCardReplyText"), review.reply.value_or(QString())) << where;
            EXPECT_EQ(shownLabel(c, "reviewProductName").isEmpty(), !review.product.has_value()) << where;
            int photos = 0;
            // Photo widgets may remain hidden from an earlier review, so just the visible ones
            // count. No review here has more than one picture, so the first address is enough, and
            // value(0) stays valid for an empty list.
            for (QWidget *p : c->findChildren<QWidget *>(QStringLiteral("reviewPhoto")))
                if (p->isVisible()) {
                    ++photos;
                    EXPECT_EQ(p->property("url").toString(), review.images.value(0)) << where;
                }
            EXPECT_EQ(photos, review.images.size()) << where;
            QPushButton *reply = nullptr;
            for (QPushButton *b : c->findChildren<QPushButton *>(QStringLiteral("reviewCardReplyButton")))
                if (b->isVisible())
                    reply = b;
            EXPECT_EQ(reply != nullptr, !review.hasReply()) << where;
        }
    };
    QScrollBar *bar = scroll->verticalScrollBar();
    // With too short a list no card would have to be reused, and the checks would pass without
    // testing anything.
    ASSERT_GT(bar->maximum(), 3 * scroll->viewport()->height()) << "the list is several views long";
    // Stops every 170 pixels, then at the very end, then back in reverse. With a maximum of 400
    // that is 0, 170, 340, 400, 340, 170, 0.
    QList<int> steps;
    for (int y = 0; y < bar->maximum(); y += 170)
        steps.append(y);
    steps.append(bar->maximum());
    // Starts at the last but one entry so that the bottom is not visited twice in a row. The start
    // index is fixed before the appending begins, so the copies added are not walked again.
    for (qsizetype i = steps.size() - 2; i >= 0; --i)
        steps.append(steps.at(i));
    for (int y : steps) {
        bar->setValue(y);
        // Lets the view react to the new position before its cards are read.
        QCoreApplication::processEvents();
        checkCards(y);
    }
    // Made only as many cards as were ever shown at once, and fewer than the reviews.
    EXPECT_EQ(results->findChildren<ReviewCard *>(Qt::FindDirectChildrenOnly).size(), peak);
    EXPECT_LT(peak, 60);

    // Back at the top, a card that showed other reviews on the way answers for its own.
    ReviewCard *unanswered = results->cardAt(1);
    // Index 1 is odd and so has no answer, and it stands near the top, so it has a card once the
    // scrolling is back at 0.
    ASSERT_NE(unanswered, nullptr);
    for (QPushButton *b : unanswered->findChildren<QPushButton *>(QStringLiteral("reviewCardReplyButton")))
        if (b->isVisible())
            b->click();
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
    replyDialog()->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("Thank you"));
    replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return !repo->replies.isEmpty(); }));
    // The reply must go to the review the card shows now, not to one it showed further down.
    EXPECT_EQ(repo->replies.first().first, QStringLiteral("s1"));
}

// Covers how a filter is counted, and which uses of the filter sheet and the status chips cause a
// new request. Sheet steps follow one another on the same page, so each starts from the filter the
// one before left behind.
TEST_F(ProductReviewsPageTest, FiltersCountAndReloadOnlyWhenChanged)
{
    open();
    auto *badge = page->findChild<QLabel *>(QStringLiteral("reviewsFilterBadge"));
    EXPECT_EQ(defaultReviewFilter()->activeCount(), 0);
    EXPECT_FALSE(badge->isVisible());
    // Rating, status, photos and query add one each when set. A query of blanks adds nothing, and
    // " a " adds one, so the rows give 3, 0, 1 and 4.
    const struct {
        std::optional<int> rating;
        ReviewFilterStatus status;
        bool photos;
        const char *query;
        int count;
    } counts[] = {
        {5, ReviewFilterStatus::replied, true, "", 3},
        {std::nullopt, ReviewFilterStatus::all, false, "  ", 0},
        {std::nullopt, ReviewFilterStatus::all, false, " a ", 1},
        {1, ReviewFilterStatus::unreplied, true, "x", 4},
    };
    for (const auto &c : counts) {
        ProductReviewFilter f;
        f.rating = c.rating;
        f.status = c.status;
        f.hasImagesOnly = c.photos;
        f.query = QString::fromUtf8(c.query);
        EXPECT_EQ(f.activeCount(), c.count) << c.query;
    }

    // Opens the sheet and waits until it is visible. It uses EXPECT_TRUE because the ASSERT macros
    // cannot stand in a function that returns a value.
    auto openSheet = [this]() -> ReviewFilterSheet * {
        page->findChild<QToolButton *>(QStringLiteral("reviewsFilterButton"))->click();
        ReviewFilterSheet *sheet = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            sheet = page->findChild<ReviewFilterSheet *>();
            return sheet && sheet->isVisible();
        }));
        return sheet;
    };
    auto press = [](ReviewFilterSheet *sheet, const char *name) { sheet->findChild<QAbstractButton *>(QLatin1String(name))->click(); };
    // Waits until the sheet is no longer a child of the page, not just hidden, so that the next
    // openSheet() cannot find the old one.
    auto sheetGone = [this] { return testing::waitUntil([this] { return page->findChild<ReviewFilterSheet *>() == nullptr; }); };

    // Section labels in capitals, the stars' chips, and Apply untouched asks nothing.
    ReviewFilterSheet *sheet = openSheet();
    QStringList sections;
    for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("reviewFilterSection")))
        sections.append(label->text());
    EXPECT_EQ(sections, (QStringList{QStringLiteral("REPLY STATUS"), QStringLiteral("RATING")}));
    EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("reviewFilterRating5"))->text(), QStringLiteral("5 ★"));
    EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("reviewFilterRating1"))->text(), QStringLiteral("1 ★"));
    // The mark for the no-request checks; it stays valid through the first two rounds, as neither
    // may add to it.
    qsizetype asked = repo->lists.size();
    press(sheet, "reviewFilterApply");
    ASSERT_TRUE(sheetGone());
    testing::spinFor(20);
    EXPECT_EQ(repo->lists.size(), asked);

    // On the default: Clear all and Apply ask nothing either.
    sheet = openSheet();
    press(sheet, "reviewFilterClear");
    press(sheet, "reviewFilterApply");
    ASSERT_TRUE(sheetGone());
    testing::spinFor(20);
    EXPECT_EQ(repo->lists.size(), asked);

    // Five stars and back to "All": a new filter, so the list reloads.
    sheet = openSheet();
    press(sheet, "reviewFilterRating5");
    press(sheet, "reviewFilterRatingAll");
    press(sheet, "reviewFilterApply");
    ASSERT_TRUE(sheetGone());
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == asked + 1; }));
    EXPECT_FALSE(repo->lists.last()->query.rating);

    // Replied, five stars and photos: the badge counts 3.
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().initialLoading(); }));
    // The load has ended at this point, so the badge is judged on a settled page.
    sheet = openSheet();
    press(sheet, "reviewFilterStatusReplied");
    press(sheet, "reviewFilterRating5");
    press(sheet, "reviewFilterPhotos");
    press(sheet, "reviewFilterApply");
    ASSERT_TRUE(sheetGone());
    ASSERT_TRUE(testing::waitUntil([&] { return badge->isVisible() && badge->text() == u"3"; }));

    // Dismissed: nothing.
    asked = repo->lists.size();
    sheet = openSheet();
    press(sheet, "reviewFilterRating2");
    // Choices in the sheet take effect with Apply. Rejecting it drops the two stars just picked,
    // so the filter keeps the five from before and no list is requested.
    sheet->reject();
    ASSERT_TRUE(sheetGone());
    testing::spinFor(20);
    EXPECT_EQ(repo->lists.size(), asked);
    EXPECT_EQ(page->cubit().state().filter()->rating, 5);

    // The selected status chip tapped again reloads page 1.
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().initialLoading(); }));
    asked = repo->lists.size();
    auto *replied = page->findChild<QPushButton *>(QStringLiteral("reviewsStatusReplied"));
    EXPECT_TRUE(replied->isChecked());
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("reviewsStatusAll"))->text(), QStringLiteral("All reviews"));
    // The chip is already checked, so the filter does not change; unlike an untouched Apply, this
    // press still asks again.
    replied->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == asked + 1; }));
    EXPECT_EQ(repo->lists.last()->query.page, 1);
}

// The search field and the filter's query are separate: clearing in the sheet empties the query
// that is sent, while the typed text stays in the field.
TEST_F(ProductReviewsPageTest, ClearAllAfterASearchDropsTheQueryButKeepsTheField)
{
    open();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("reviewsSearch"));
    QTest::keyClicks(search, QStringLiteral("fresh"));
    // The query reaches the filter after the typing pause; the load it starts must end as well, or
    // it could blur the request count below.
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().filter()->query == u"fresh"; }));
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().initialLoading(); }));
    const qsizetype asked = repo->lists.size();
    page->findChild<QToolButton *>(QStringLiteral("reviewsFilterButton"))->click();
    ReviewFilterSheet *sheet = nullptr;
    // The lookup is stored inside the condition, so the sheet is kept for the presses below once
    // it is visible.
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = page->findChild<ReviewFilterSheet *>()) && sheet->isVisible(); }));
    sheet->findChild<QAbstractButton *>(QStringLiteral("reviewFilterClear"))->click();
    sheet->findChild<QAbstractButton *>(QStringLiteral("reviewFilterApply"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == asked + 1; }));
    EXPECT_TRUE(repo->lists.last()->query.query.isEmpty());
    EXPECT_EQ(page->cubit().state().filter(), defaultReviewFilter());
    EXPECT_EQ(search->text(), QStringLiteral("fresh"));
}

// Saves pictures of the page, the reply dialog and the filter sheet at four window sizes for
// people to look at. The steps leave the reviews unchanged, so each size goes through the same
// sequence.
TEST_F(ProductReviewsPageTest, Screenshots)
{
    // Runs just when the variable names a folder; otherwise the test is reported as skipped.
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    Translator::instance().load();
    // Mixes ratings, answers, lengths, titles and counts. Ratings go 1, 4, 2, 5, 3 and repeat, and
    // the times step back 40000 seconds, about 11 hours, so the last is nearly four days old.
    for (int i = 0; i < 9; ++i) {
        ProductReview review = testing::sampleReview(QStringLiteral("s%1").arg(i), 1 + (i * 3) % 5,
                                                     i % 3 == 0 ? std::optional<QString>(QStringLiteral("Thank you! · អរគុណ"))
                                                                : std::nullopt);
        review.comment = QString(QStringLiteral("Fresh coffee, friendly rider. ")).repeated(1 + i % 4);
        review.title = i % 2 ? std::optional<QString>(QStringLiteral("Great shop")) : std::nullopt;
        review.likeCount = i % 4;
        review.reportCount = i == 5 ? 1 : 0;
        review.createdAt = QDateTime::currentDateTime().addSecs(-qint64(i) * 40000);
        repo->all.append(review);
    }
    for (const QSize size : {QSize(1366, 768), QSize(949, 700), QSize(800, 900), QSize(480, 860)}) {
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        open(true, size);
        // Gives the page a moment to settle before the picture is taken.
        testing::spinFor(300);
        testing::saveScreenshot(page.get(), QStringLiteral("reviews_loaded") + tag);
        card(QStringLiteral("r1"))->findChild<QPushButton *>(QStringLiteral("reviewCardReplyButton"))->click();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
        testing::saveScreenshot(replyDialog(), QStringLiteral("reviews_reply_new") + tag);
        // Makes the send fail so the dialog stays open with its error. It also leaves r1
        // unanswered, which the next size needs, because its reply button is used again.
        repo->failReplies = true;
        replyDialog()->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("Thank you!"));
        replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->click();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() && !replyDialog()->isSubmitting(); }));
        testing::saveScreenshot(replyDialog(), QStringLiteral("reviews_reply_error") + tag);
        repo->failReplies = false;
        replyDialog()->reject();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() == nullptr; }));
        auto *menu = card(QStringLiteral("r2"))->findChild<QMenu *>(QStringLiteral("reviewCardReplyActions"));
        // Triggers the entry directly without opening the menu, so no popup stands in the way of
        // the pictures.
        for (QAction *a : menu->actions())
            if (a->objectName() == u"reviewCardEditReply")
                a->trigger();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
        testing::saveScreenshot(replyDialog(), QStringLiteral("reviews_reply_edit") + tag);
        // Closed without saving, so r2 keeps its answer for the next window size.
        replyDialog()->reject();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() == nullptr; }));
        page->findChild<QToolButton *>(QStringLiteral("reviewsFilterButton"))->click();
        ReviewFilterSheet *sheet = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            sheet = page->findChild<ReviewFilterSheet *>();
            return sheet && sheet->isVisible();
        }));
        testing::saveScreenshot(sheet, QStringLiteral("reviews_filter_sheet") + tag);
        sheet->reject();
        page.reset();
    }
}

} // namespace
} // namespace zv
