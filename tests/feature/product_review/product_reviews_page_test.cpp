/*
 * Drives the complete reviews page with a repository double whose requests are recorded and can be
 * held at a gate or made to fail. The fixture signs in a session, loads permissions from a small
 * grant list and then builds the page, which keeps a plain pointer to the permission holder and so
 * must be destroyed first. Page work is asynchronous, so tests poll with waitUntil before they
 * read widgets, and they pick widgets by name and visibility. Together they cover permissions,
 * replying, deleting, empty and failed lists, search, layout figures and screenshots.
 */
#include "core/errors/error_message.h"
#include "feature/permission/domain/repositories/permission_repository.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/permission_guard.h"
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "feature/product_review/presentation/pages/product_reviews_page.h"
#include "feature/product_review/presentation/widgets/reply_dialog.h"
#include "feature/product_review/presentation/widgets/review_card.h"
#include "feature/product_review/presentation/widgets/review_filter_sheet.h"
#include "review_fixture_test.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Answers the catalog request with a single role that holds the listed resource and action pairs,
// so a test states just the grants it needs.
class ReviewGrants final : public PermissionRepository {
public:
    // Read when the catalog is requested, so it must be filled before PermissionCubit::load runs.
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
        co_return RolePermissionCatalogEntity{{role}};
    }
};

class ProductReviewsPageTest : public testing::ReviewServiceFixture {
protected:
    void SetUp() override
    {
        ReviewServiceFixture::SetUp();
        auth = std::make_shared<AuthService>();
        // Stores placeholder tokens so the permission holder finds a signed-in session; waiting
        // here finishes that before a page exists.
        testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                          {QStringLiteral("refresh_token"), QStringLiteral("r")}}));
        // The session's queued notice must not reach the permission holders made later.
        QCoreApplication::processEvents();
        // r1 is unanswered and r2 is answered, so the tests send a new reply on r1 and edit or
        // delete the one on r2.
        repo->all = {testing::sampleReview(QStringLiteral("r1"), 5),
                     testing::sampleReview(QStringLiteral("r2"), 3, QStringLiteral("Thank you!")),
                     testing::sampleReview(QStringLiteral("r3"), 1)};
        repo->all[0].images = {QStringLiteral("http://127.0.0.1:1/none.png")};
    }
    void TearDown() override
    {
        // The page goes before the permissions it points to, and both go before the base fixture
        // is taken down.
        page.reset();
        permissions.reset();
        ReviewServiceFixture::TearDown();
    }
    // Builds a new page on the current repository contents. Pass waitLoaded as false when lists
    // are held, or the wait for the first load could not succeed. A failed ASSERT here leaves just
    // this helper, not the calling test.
    void open(bool manage = true, QSize size = QSize(1366, 768), bool waitLoaded = true)
    {
        auto grants = std::make_shared<ReviewGrants>();
        grants->grants = {{QStringLiteral("review"), QStringLiteral("view")}};
        if (manage)
            grants->grants.append({QStringLiteral("review"), QStringLiteral("manage")});
        // Assigning destroys the previous holder, so a test that opens twice must reset the page
        // first; the old page would otherwise point at a deleted object. Loading is awaited before
        // the page is built, so its guards start from the final grants.
        permissions = std::make_unique<PermissionCubit>(grants, auth);
        testing::await(permissions->load());
        page = std::make_unique<ProductReviewsPage>(repo, permissions.get());
        // The size is set before the page is shown, so its first layout is already the one for
        // that window.
        page->resize(size);
        page->show();
        if (waitLoaded)
            ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().initialLoading; }));
        // Lets work queued by the load run, so that tests can look for cards right away.
        QCoreApplication::processEvents();
    }
    // Gives null while no visible card shows the id, for example during a refresh, so callers wait
    // for it after a change to the list. The id is read from the card's current review, not from
    // the widget's name.
    ReviewCard *card(const QString &id) const
    {
        for (ReviewCard *c : page->findChildren<ReviewCard *>())
            if (c->review().id == id && c->isVisible())
                return c;
        return nullptr;
    }
    // Hidden dialogs are passed over, as a closed one may still exist for a moment before it is
    // deleted.
    ReplyDialog *replyDialog() const
    {
        for (ReplyDialog *d : page->findChildren<ReplyDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // An empty result means either no visible label or a label without text; comparing with the
    // expected wording covers both.
    QString visibleText(const char *objectName) const
    {
        for (QLabel *label : page->findChildren<QLabel *>(QLatin1String(objectName)))
            if (label->isVisible())
                return label->text();
        return QString();
    }
    QPushButton *visibleButton(const char *objectName) const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QLatin1String(objectName)))
            if (b->isVisible())
                return b;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the page, declared last, goes before the
    // permissions even without TearDown.
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<testing::GatedReviewRepository> repo = std::make_shared<testing::GatedReviewRepository>();
    std::unique_ptr<PermissionCubit> permissions;
    std::unique_ptr<ProductReviewsPage> page;
};

TEST_F(ProductReviewsPageTest, ReplyControlsNeedTheManagePermission)
{
    for (const bool manage : {true, false}) {
        open(manage);
        // The guards exist with or without the permission; what changes is their answer and
        // whether the child is visible. The null checks therefore hold in both rounds.
        auto *button = card(QStringLiteral("r1"))->findChild<PermissionGuard *>(QStringLiteral("reviewCardReplyButtonGuard"));
        auto *menu = card(QStringLiteral("r2"))->findChild<PermissionGuard *>(QStringLiteral("reviewCardReplyMenuGuard"));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(button->isAllowed(), manage);
        EXPECT_EQ(menu->isAllowed(), manage);
        EXPECT_EQ(button->child()->isVisible(), manage);
        EXPECT_EQ(menu->child()->isVisible(), manage);
        // Only r1 has five stars here, so the 2 is a summary figure from the repository and not a
        // count of the cards.
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("reviewSummaryBreakdown5"))->text(), QStringLiteral("5 ★  2"));
        // The reply itself stays readable without the manage permission; just the controls are
        // withheld.
        EXPECT_EQ(card(QStringLiteral("r2"))->findChild<QLabel *>(QStringLiteral("reviewCardReplyText"))->text(),
                  QStringLiteral("Thank you!"));
        // Must come before the next open, which replaces the permission holder this page points
        // to.
        page.reset();
    }
}

TEST_F(ProductReviewsPageTest, ASentReplyIsSentOnceAndToastedAndAFailureStaysReadable)
{
    open();
    // Created before the first action, so that no toast is missed.
    testing::ToastRecorder toasts(page.get());
    card(QStringLiteral("r1"))->findChild<QPushButton *>(QStringLiteral("reviewCardReplyButton"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
    // A plain pointer, usable up to the successful send at the end; after that the dialog closes
    // and may be deleted.
    ReplyDialog *dialog = replyDialog();
    auto *send = dialog->findChild<QPushButton *>(QStringLiteral("replySend"));
    EXPECT_EQ(send->text(), QStringLiteral("Send reply"));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("   "));
    send->click();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("replyError"))->text(), QStringLiteral("Reply cannot be empty"));
    // The blank was refused in the dialog and did not reach the repository.
    EXPECT_TRUE(repo->replies.isEmpty());

    // A failure shows its readable text and the dialog stays.
    repo->failReplies = true;
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->setPlainText(QStringLiteral("  ok  "));
    send->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isSubmitting(); }));
    // The expected text goes through the same errorMessage function that users' messages come
    // from, so a change of wording there does not break this test.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("replyError"))->text(),
              errorMessage(std::runtime_error("reply failed")));
    EXPECT_TRUE(dialog->isVisible());

    repo->failReplies = false;
    // Drops what the failed attempt may have recorded, so the count below covers the second
    // attempt alone.
    repo->replies.clear();
    // The gate keeps the reply unfinished, so the two extra clicks arrive while the first
    // submission is still running.
    repo->replyGate = std::make_shared<testing::ReviewGate>();
    send->click();
    send->click();
    QTest::mouseClick(send, Qt::LeftButton);
    // Three clicks, one request. The text was not typed again: the dialog kept it after the
    // failure and trimmed it on this send.
    EXPECT_EQ(repo->replies.size(), 1);
    EXPECT_EQ(repo->replies[0].second, QStringLiteral("ok"));
    repo->replyGate->open();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply sent")); }));
    // The dialog must be gone and the refreshed card must carry the reply. The card is checked for
    // null because a refresh can leave it out of view for a moment.
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() == nullptr && card(QStringLiteral("r1"))
                                                && card(QStringLiteral("r1"))->review().hasReply(); }));
}

TEST_F(ProductReviewsPageTest, ChangingAndDeletingAReplyToastTheirOutcome)
{
    open();
    testing::ToastRecorder toasts(page.get());
    // Looks the card up on each call, since a refresh between two actions may have moved the
    // review to another widget.
    auto trigger = [this](const char *action) {
        auto *menu = card(QStringLiteral("r2"))->findChild<QMenu *>(QStringLiteral("reviewCardReplyActions"));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
    };
    trigger("reviewCardEditReply");
    ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
    EXPECT_EQ(replyDialog()->findChild<QPlainTextEdit *>(QStringLiteral("replyText"))->toPlainText(),
              QStringLiteral("Thank you!"));
    EXPECT_EQ(replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->text(), QStringLiteral("Save reply"));
    // The text is saved unchanged; that still counts as an update and gives the toast.
    replyDialog()->findChild<QPushButton *>(QStringLiteral("replySend"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply updated")); }));

    // The confirmation appears some time after the action is triggered. findChild returns the
    // first match, so polling goes on until that match is visible, which steps over a closed
    // dialog from the earlier round.
    auto confirmDelete = [this] {
        QDialog *confirm = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            confirm = page->findChild<QDialog *>(QStringLiteral("reviewsDeleteReplyDialog"));
            return confirm && confirm->isVisible();
        }));
        confirm->findChild<QPushButton *>(QStringLiteral("reviewsDeleteReplyConfirm"))->click();
    };
    // The same switch makes deletions fail too.
    repo->failReplies = true;
    trigger("reviewCardDeleteReply");
    confirmDelete();
    const QString failed = QStringLiteral("Failed to delete reply: ") + errorMessage(std::runtime_error("x"));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(failed); }));
    repo->failReplies = false;
    // Waits for the card to be visible again, as trigger uses the lookup result without a null
    // check.
    ASSERT_TRUE(testing::waitUntil([this] { return card(QStringLiteral("r2")) != nullptr; }));
    trigger("reviewCardDeleteReply");
    confirmDelete();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Reply deleted")); }));
    ASSERT_TRUE(testing::waitUntil([this] { return card(QStringLiteral("r2")) && !card(QStringLiteral("r2"))->review().hasReply(); }));
    // Both attempts are recorded, the failed one included, which is why r2 appears twice.
    EXPECT_EQ(repo->deletes, QStringList({QStringLiteral("r2"), QStringLiteral("r2")}));
}

TEST_F(ProductReviewsPageTest, EmptyAndFailedListsSayWhyAndOfferTheWayOut)
{
    repo->all.clear();
    open();
    EXPECT_EQ(visibleText("reviewsEmptyTitle"), QStringLiteral("No reviews yet"));
    // Without a filter there is nothing to clear, so the button stays hidden and the wording
    // differs from the filtered case below.
    EXPECT_EQ(visibleButton("reviewsClearFilters"), nullptr);

    // Changes the rating and carries over the rest of the current filter. The state must already
    // hold a filter, which the finished load in open provides.
    page->cubit().updateFilter(withReviewFilter(*page->cubit().state().filter, [](ProductReviewFilter &f) { f.rating = 5; }));
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsEmptyTitle") == u"No reviews match these filters"; }));
    const qsizetype before = repo->lists.size();
    ASSERT_NE(visibleButton("reviewsClearFilters"), nullptr);
    visibleButton("reviewsClearFilters")->click();
    // Clearing must send exactly one new request, and that request must carry no rating.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == before + 1; }));
    EXPECT_FALSE(repo->lists.last()->query.rating);
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsEmptyTitle") == u"No reviews yet"; }));

    // Set before the filter changes, so the request it starts is the one that is held.
    repo->holdLists = true;
    page->cubit().updateFilter(withReviewFilter(*page->cubit().state().filter, [](ProductReviewFilter &f) { f.rating = 2; }));
    // Relies on updateFilter having recorded its request by the time it returns, which makes the
    // last entry the held one. It is marked as failing before the gate lets it go on.
    repo->lists.last()->fail = true;
    repo->lists.last()->gate->open();
    ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsErrorTitle") == u"Couldn't load reviews"; }));
    // Released before the retry, so the new request is not held as well.
    repo->holdLists = false;
    const qsizetype failedAt = repo->lists.size();
    visibleButton("reviewsRetry")->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == failedAt + 1; }));
}

TEST_F(ProductReviewsPageTest, QuickTypingSearchesOnceForTheLastText)
{
    open();
    const qsizetype before = repo->lists.size();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("reviewsSearch"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("abc"));
    // The three keystrokes must lead to one request, sent after typing pauses.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->lists.size() == before + 1; }));
    // Keeps the event loop running for a further 450 ms, so a late second request would show up in
    // the count.
    testing::spinFor(450);
    ASSERT_EQ(repo->lists.size(), before + 1);
    EXPECT_EQ(repo->lists.last()->query.query, QStringLiteral("abc"));
}

// Checks the pure layout functions and needs no page. The two tablet cases differ in orientation:
// 949x700 is wider than tall and gets two columns, 800x900 is taller than wide and gets one.
TEST_F(ProductReviewsPageTest, LayoutFollowsTheWindow)
{
    struct Case {
        QSize size;
        ReviewsLayout layout;
        int margin;
        int columns;
    };
    const Case cases[] = {
        {{1366, 768}, ReviewsLayout::desktop, 32, 3},
        {{949, 700}, ReviewsLayout::tabletLandscape, 28, 2},
        {{800, 900}, ReviewsLayout::tabletPortrait, 20, 1},
        {{599, 860}, ReviewsLayout::mobile, 12, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reviewsLayoutFor(c.size), c.layout);
        EXPECT_EQ(reviewsSideMargin(c.layout), c.margin);
        EXPECT_EQ(reviewsColumnCount(c.layout), c.columns);
    }
}

// Walks the page through its loaded, dialog, filter, loading, failed and empty states at a desktop
// and a narrow size, saving a picture of each. The waits and lookups still fail the test if a
// state is not reached.
TEST_F(ProductReviewsPageTest, Screenshots)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // Keeps the files of the two sizes apart, for example "_480x860".
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        open(true, size);
        testing::saveScreenshot(page.get(), QStringLiteral("reviews_loaded") + tag);
        card(QStringLiteral("r1"))->findChild<QPushButton *>(QStringLiteral("reviewCardReplyButton"))->click();
        ASSERT_TRUE(testing::waitUntil([this] { return replyDialog() != nullptr; }));
        testing::saveScreenshot(replyDialog(), QStringLiteral("reviews_reply_dialog") + tag);
        replyDialog()->reject();
        page->findChild<QPushButton *>(QStringLiteral("reviewsFilterButton"))->click();
        ReviewFilterSheet *sheet = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            sheet = page->findChild<ReviewFilterSheet *>();
            return sheet && sheet->isVisible();
        }));
        testing::saveScreenshot(sheet, QStringLiteral("reviews_filter_sheet") + tag);
        sheet->reject();
        page.reset();

        // Holding the list freezes the page in its loading state; open is told not to wait, since
        // that load cannot finish until the gate opens.
        repo->holdLists = true;
        open(true, size, false);
        testing::saveScreenshot(page.get(), QStringLiteral("reviews_loading") + tag);
        repo->lists.last()->fail = true;
        repo->lists.last()->gate->open();
        ASSERT_TRUE(testing::waitUntil([this] { return visibleText("reviewsErrorTitle") == u"Couldn't load reviews"; }));
        testing::saveScreenshot(page.get(), QStringLiteral("reviews_failed") + tag);
        page.reset();
        // Must be undone before the next open, which waits for its list to load.
        repo->holdLists = false;

        // A separate copy, so clearing the repository leaves it intact. It is put back at the end
        // because the next size needs r1 again.
        const QList<ProductReview> kept = repo->all;
        repo->all.clear();
        open(true, size);
        testing::saveScreenshot(page.get(), QStringLiteral("reviews_empty") + tag);
        page.reset();
        repo->all = kept;
    }
}

} // namespace
} // namespace zv
