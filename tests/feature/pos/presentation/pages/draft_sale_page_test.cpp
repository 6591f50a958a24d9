/*
 * Exercises the page of saved draft sales together with its storage, and the wording of draft
 * ages. The fixture chains a temporary box store, the draft service and the cubit, gives the last
 * two one fixed clock, and hosts the page in a real Navigator. Tests save drafts through the
 * cubit, open the page as a coroutine and act on its widgets by object name. They then compare the
 * page's answer, the cubit state and the stored box, polling with waitUntil where a result arrives
 * through the event loop.
 */
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/pages/draft_relative_time.h"
#include "feature/pos/presentation/pages/draft_sale_page.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

TEST(DraftRelativeTime, CountsWholeMinutesAndHoursThenShowsTheDay)
{
    Translator::instance().load();
    const QDateTime now(QDate(2026, 12, 15), QTime(14, 0));
    // Ages round down: 3599 s is 59 minutes, 5400 s is 1 hour, and 86399 s, one second short of a
    // day, is 23 hours. A negative age is a time in the future, here one hour ahead, and reads as
    // just now. Two days back from 15 December gives the date form.
    const struct {
        qint64 secondsAgo;
        QString text;
    } cases[] = {
        {30, t("pos.time.just_now")},
        {-3600, t("pos.time.just_now")},
        {60, t("pos.time.minutes_ago.one", {{"count", 1}})},
        {59 * 60 + 59, t("pos.time.minutes_ago.other", {{"count", 59}})},
        {90 * 60, t("pos.time.hours_ago.one", {{"count", 1}})},
        {23 * 3600 + 3599, t("pos.time.hours_ago.other", {{"count", 23}})},
        {2 * 86400, QStringLiteral("13 Dec 2026")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(draftRelativeTime(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
    EXPECT_EQ(draftCreatedText(QDateTime(QDate(2026, 3, 1), QTime(9, 5))), QStringLiteral("01 Mar 2026, 09:05"));
}

CartState cart(const std::optional<QString> &customer, double total, qint64 qty)
{
    CartState c;
    const money::Cents cents = money::centsFromDollars(total);
    // Fields are filled by position, so this line depends on the member order of
    // PosCartItemEntity. The unit price is a whole-number division: 1250 cents over 3 pieces gives
    // 416, while the line total keeps 1250. The quantity must not be 0.
    c.items = {PosCartItemEntity{QStringLiteral("p1"), {}, QStringLiteral("Iced coffee"), {}, {}, qty, cents / qty, 0, cents, {}}};
    if (customer)
        c.customer = PosCustomerEntity{QStringLiteral("cu-1"), *customer, {}, {}, {}, 0, 0.0};
    c.subtotalCents = cents;
    c.totalCents = cents;
    return c;
}

class DraftSalePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        host.resize(1366, 768);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        // This root page makes the depth 1, the value expected again once the draft page has
        // closed. The returned task is kept until TearDown.
        routes.push_back(navigator->push(QStringLiteral("/")));
        host.show();
    }
    void TearDown() override
    {
        // Dialogs a test left open are closed while the navigator still exists; a QDialog counts
        // as a top-level widget even when it has a parent. The navigator goes next, and the route
        // tasks are dropped last.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                w->close();
        navigator.reset();
        routes.clear();
    }

    QString save(const std::optional<QString> &customer, double total, qint64 qty, const QString &notes = {})
    {
        const QString id = testing::await(drafts->saveDraft(cart(customer, total, qty), QStringLiteral("cashier-1"),
                                                            QStringLiteral("Dara"), QStringLiteral("shift-1"),
                                                            QStringLiteral("till-1")));
        if (!notes.isEmpty()) {
            // Notes are written by the cart's own dialog; here they go straight into the record.
            PosDraftSaleModel draft = drafts->state().drafts.first();
            draft.notes = notes;
            testing::await(service->saveDraft(draft));
            // The write above went straight to the service and bypassed the cubit, so the cubit
            // has to reload, with the same cashier and terminal as the save, before its list shows
            // the notes.
            testing::await(drafts->loadDrafts(QStringLiteral("cashier-1"), QStringLiteral("till-1")));
        }
        return id;
    }

    struct Showing {
        // Two levels tell three outcomes apart: outer empty means the page has not returned, inner
        // empty means it closed without a choice, and both set means a draft was picked.
        std::optional<std::optional<PosDraftSaleModel>> answer;
        QCoro::Task<> task;
    };
    // The page may still be open when the test ends: the running call then writes to no one.
    std::shared_ptr<Showing> show()
    {
        auto showing = std::make_shared<Showing>();
        PosScope scope;
        scope.drafts = drafts;
        scope.navigator = navigator.get();
        // The coroutine takes its data as parameters, not captures: parameters are kept in its
        // frame, while captures would die with this temporary lambda at the end of the statement.
        // The weak pointer keeps the coroutine from owning the record that holds its own task.
        showing->task = [](std::weak_ptr<Showing> into, PosScope sc) -> QCoro::Task<> {
            auto result = co_await DraftSalePage::show(sc);
            if (const auto s = into.lock())
                s->answer = result;
        }(showing, scope);
        waitUntil([&] { return navigator->currentPage()->objectName() == QStringLiteral("draftSalePage"); });
        return showing;
    }
    QWidget *pageWidget() const { return navigator->currentPage(); }
    QDialog *deleteDialog()
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            // Only a visible dialog counts, since one dismissed in an earlier round may still be a
            // child of the page. If none shows up in time the result is null, which callers have
            // to check.
            for (QDialog *d : pageWidget()->findChildren<QDialog *>(QStringLiteral("draftDeleteDialog")))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Declaration order is construction order here: directory, store, box, service and cubit each
    // need the one before. Service and cubit read this member at each call, so they agree on the
    // time.
    QDateTime now = QDateTime::currentDateTime();
    QTemporaryDir dir;
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<StringBox> box = store.openStringBox(QStringLiteral("pos_drafts"));
    std::shared_ptr<PosDraftSaleService> service = std::make_shared<PosDraftSaleService>(box, [this] { return now; });
    std::shared_ptr<DraftSaleCubit> drafts = std::make_shared<DraftSaleCubit>(service, [this] { return now; });
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::vector<QCoro::Task<QVariant>> routes;
};

TEST_F(DraftSalePageTest, ATapHandsBackThatDraftAndBackHandsBackNone)
{
    save(QStringLiteral("Sokha · សុខា"), 12.5, 3, QStringLiteral("Pick up at 5"));
    const QString walkIn = save(std::nullopt, 4.0, 1);
    auto showing = show();
    QWidget *page = pageWidget();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("draftTile1")) != nullptr; }));
    // The walk-in sale was saved last and is expected on top, so tile 0 is walkIn and tile 1 the
    // named customer.
    QWidget *first = page->findChild<QWidget *>(QStringLiteral("draftTile0"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("draftTileCustomer"))->text(), t("pos.drafts.walk_in_customer"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("draftTileTotal"))->text(), QStringLiteral("$4.00"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("draftTileTime"))->text(), t("pos.time.just_now"));
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("draftTileNotes")), nullptr);
    QWidget *second = page->findChild<QWidget *>(QStringLiteral("draftTile1"));
    EXPECT_EQ(second->findChild<QLabel *>(QStringLiteral("draftTileNotes"))->text(), QStringLiteral("Pick up at 5"));
    testing::saveScreenshot(&host, QStringLiteral("drafts_1366x768"));
    host.resize(480, 800);
    testing::saveScreenshot(&host, QStringLiteral("drafts_480x800"));

    // The tile was looked up before the host shrank to 480 wide, so this click also relies on it
    // surviving the new layout.
    QTest::mouseClick(static_cast<QPushButton *>(first), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing->answer.has_value(); }));
    ASSERT_TRUE(showing->answer->has_value());
    EXPECT_EQ((*showing->answer)->id, walkIn);
    EXPECT_EQ(navigator->depth(), 1);

    auto again = show();
    // Popping without a value has to complete the page with an empty inner optional.
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return again->answer.has_value(); }));
    EXPECT_FALSE(again->answer->has_value());
}

TEST_F(DraftSalePageTest, EveryKeystrokeSearchesAndTheEmptyViewTellsFilteredFromNone)
{
    auto showing = show();
    ASSERT_TRUE(waitUntil([&] { return pageWidget()->findChild<QWidget *>(QStringLiteral("draftsEmpty")) != nullptr; }));
    EXPECT_NE(pageWidget()->findChild<QWidget *>(QStringLiteral("draftsEmptySubtitle")), nullptr);
    // The filter now has one draft to hide, so the empty view that follows comes from the query
    // and not from an empty list.
    save(QStringLiteral("Sokha"), 12.5, 3);
    auto *search = pageWidget()->findChild<QLineEdit *>(QStringLiteral("draftsSearch"));
    auto *clear = pageWidget()->findChild<QToolButton *>(QStringLiteral("draftsSearchClear"));
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(search, QStringLiteral("zz"));
    EXPECT_EQ(drafts->state().searchQuery, QStringLiteral("zz"));
    EXPECT_TRUE(clear->isVisible());
    ASSERT_TRUE(waitUntil([&] { return pageWidget()->findChild<QWidget *>(QStringLiteral("draftsEmptyFiltered")) != nullptr; }));
    EXPECT_EQ(pageWidget()->findChild<QWidget *>(QStringLiteral("draftsEmptySubtitle")), nullptr);
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(drafts->state().searchQuery, QStringLiteral("z"));

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(drafts->state().searchQuery, QString());
    EXPECT_FALSE(clear->isVisible());
    ASSERT_TRUE(waitUntil([&] { return pageWidget()->findChild<QWidget *>(QStringLiteral("draftTile0")) != nullptr; }));
}

TEST_F(DraftSalePageTest, DeletingAsksWithTheCreationDateAndCancelKeepsTheDraft)
{
    const QString id = save(QStringLiteral("Sokha"), 12.5, 3);
    auto showing = show();
    ASSERT_TRUE(waitUntil([&] { return pageWidget()->findChild<QWidget *>(QStringLiteral("draftTile0")) != nullptr; }));
    // Cancel comes first because it must leave the draft for the confirming round. The delete
    // button is looked up again each time, as the tile may have been rebuilt.
    for (const bool confirm : {false, true}) {
        auto *remove = pageWidget()->findChild<QWidget *>(QStringLiteral("draftTile0"))->findChild<QToolButton *>(
            QStringLiteral("draftTileDelete"));
        ASSERT_NE(remove, nullptr);
        remove->click();
        QDialog *dialog = deleteDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("draftDeleteBody"))->text(),
                  t("pos.drafts.delete_body", {{"date", draftCreatedText(now)}}));
        QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? QStringLiteral("draftDeleteConfirm")
                                                                   : QStringLiteral("draftDeleteCancel")),
                          Qt::LeftButton);
        if (!confirm) {
            // Nothing happening cannot be awaited, so the event loop runs for a short while to
            // give a mistaken delete time to reach the box and the cubit.
            testing::spinFor(100);
            EXPECT_EQ(box->size(), 1);
            EXPECT_EQ(drafts->state().count(), 1);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return box->size() == 0 && drafts->state().count() == 0; }));
    Q_UNUSED(id);
    EXPECT_FALSE(showing->answer.has_value());
}

TEST_F(DraftSalePageTest, RetryReloadsWithTheCashierAndTerminalOfTheFailedState)
{
    save(QStringLiteral("Sokha"), 12.5, 3);
    // This state is built from scratch: it sets no drafts, just the error status and the two ids a
    // retry needs. It is emitted before the page opens, so the page starts on the error view, and
    // the count of 1 after the retry shows that the stored draft was read again.
    DraftSaleState failed;
    failed.status = DraftSaleStatus::error;
    failed.cashierId = QStringLiteral("cashier-1");
    failed.terminalId = QStringLiteral("till-1");
    drafts->emit(failed);
    auto showing = show();
    QWidget *page = pageWidget();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("draftsErrorView")) != nullptr; }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("draftsErrorText"))->text(), t("pos.drafts.load_failed"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("draftsRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return drafts->state().status == DraftSaleStatus::loaded; }));
    EXPECT_EQ(drafts->state().count(), 1);
    EXPECT_EQ(drafts->state().cashierId, QStringLiteral("cashier-1"));
    EXPECT_EQ(drafts->state().terminalId, QStringLiteral("till-1"));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("draftTile0")) != nullptr; }));
}

} // namespace
} // namespace zv
