/*
 * Drives the real store list page and its cubit against a fake repository whose default listing
 * has 45 stores, 20 to a page. The fixture shows the page inside a host window. The tests then
 * type, click, scroll or pick menu entries, wait for the repository's call log and the cubit's
 * state to settle, and compare the log, the state and the widgets found by object name. The answer
 * functions a first load needs must be set before the page is built, because building and showing
 * it leads to that load.
 */
#include "../../store_admin_fake_repository.h"

#include "feature/store_management/presentation/cubit/store_management_cubit.h"
#include "feature/store_management/presentation/pages/store_management_page.h"
#include "feature/store_management/presentation/widgets/store_cards_view.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"
#include "shared/widgets/app_search_text_field.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// Fields follow from n, so 2 gives id "s2", name "Store 2" and code "ST-2". Store 1 has a Khmer
// name, so the tests also cover text outside Latin script. The phone stays unset, and the card
// height test adds one where it wants a taller card.
AdminStore storeListStore(int n, const QString &status = QStringLiteral("active"))
{
    AdminStore store;
    store.id = QStringLiteral("s%1").arg(n);
    store.name = n == 1 ? QStringLiteral("ហាងសុខា") : QStringLiteral("Store %1").arg(n);
    store.code = QStringLiteral("ST-%1").arg(n);
    store.status = status;
    store.kycStatus = QStringLiteral("verified");
    store.contactEmail = QStringLiteral("st%1@shops.zv.local").arg(n);
    return store;
}

// Whether the widget, painted, shows pixels of about `colour` (its text, for a label).
bool paintsIn(QWidget *widget, const QColor &colour)
{
    // The loops below use the size of the image, not of the widget, because a grab on a scaled
    // screen has more pixels than the widget's logical size.
    const QImage shot = widget->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The channel differences are added up, which leaves room for smoothed glyph edges.
            // For 211,47,47 a pixel of 220,60,55 gives 9+13+8 = 30 and counts, while a badge
            // background of 255,235,238 gives 44+188+191 = 423 and does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

// Holds the repository, the host window and the page for one test. The members are destroyed in
// reverse order, so the host goes before the fixture lets go of the repository. SetUp leaves the
// page unbuilt, which lets a test replace the answers before it calls open().
class StoreManagementPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeStoreManagementRepository>();
        // 45 stores, 20 a page; a search or a filter finds the first three.
        repo->stores = [this](int number, std::optional<QString> searchText, std::optional<StoreStatus> filter) {
            AdminStorePage out;
            // Neither the text nor the filter is matched against the stores; having either one is
            // enough to get three. So a list filtered by "active" still holds s2, which is
            // inactive, and s3, which is closed.
            const int total = (searchText || filter) ? 3 : 45;
            // Page 3 runs from index 40 up to min(45, 60), which gives the five stores s41 to s45.
            // A page that starts past the total comes back empty.
            for (int i = (number - 1) * 20; i < std::min(total, number * 20); ++i)
                out.stores.append(storeListStore(i + 1, statusOf(i + 1)));
            out.total = total;
            return out;
        };
        host.resize(1366, 768);
        // The host must be shown, because a child widget reports isVisible() only when its
        // ancestors are visible too, and cards() filters on that.
        host.show();
    }
    QString statusOf(int n) const { return n == 2 ? QStringLiteral("inactive") : n == 3 ? QStringLiteral("closed") : QStringLiteral("active"); }
    // Builds the page and returns once its first load has succeeded. ASSERT_TRUE returns from the
    // function it stands in, so this helper and waitLoaded() have to return void.
    void open()
    {
        page = new StoreManagementPage(repo, {}, &host);
        page->resize(host.size());
        page->show();
        ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().status == StoreManagementStatus::loaded; }));
    }
    // The cards on screen: a card scrolled away waits hidden to show another store.
    QList<QWidget *> cards() const
    {
        QList<QWidget *> shown;
        for (QWidget *c : page->findChildren<QWidget *>(QStringLiteral("storeCard")))
            if (c->isVisible())
                shown.append(c);
        return shown;
    }
    StoreCardsView *list() const { return page->findChild<StoreCardsView *>(QStringLiteral("storeListScroll")); }
    // Gives nullptr for a store that is loaded but scrolled out of view. Ask again after a scroll
    // or a status change, since a card can be reused for another store or remade.
    QWidget *card(const QString &id) const
    {
        for (QWidget *c : cards())
            if (c->property("storeId").toString() == id)
                return c;
        return nullptr;
    }
    // Reads the entries straight from the menu object without opening it. The store's card must be
    // on screen, because the result of card() is used directly.
    QStringList menuEntries(const QString &id) const
    {
        QStringList out;
        for (QAction *a : card(id)->findChild<QMenu *>(QStringLiteral("storeCardStatusEntries"))->actions())
            out.append(a->text());
        return out;
    }
    // Here `calls` is the total logged since the test began, not the number of new ones. Both
    // conditions are needed: the fake logs a call before it answers, so the count is reached while
    // the load may still run, and the status alone could still be the one from before the load.
    void waitLoaded(int calls)
    {
        ASSERT_TRUE(testing::waitUntil([&] {
            return int(repo->calls.size()) >= calls && page->cubit()->state().status != StoreManagementStatus::loading;
        }));
    }

    std::shared_ptr<FakeStoreManagementRepository> repo;
    QWidget host;
    StoreManagementPage *page = nullptr;
};

TEST_F(StoreManagementPageTest, SearchWaitsForTypingAndTheClearButtonReloadsAtOnce)
{
    open();
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("getStores 1,-,-")});
    QLineEdit *field = page->findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_TRUE(page->searchPending());
    // Typing only starts the wait, so the log still holds just the first load. Firing the timer by
    // hand then sends "abc" as one request and spares the test the real delay.
    EXPECT_EQ(repo->calls.size(), 1);
    page->fireSearchTimer();
    waitLoaded(2);
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("getStores 1,-,-"), QStringLiteral("getStores 1,abc,-")}));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("   "));
    page->fireSearchTimer();
    waitLoaded(3);
    // Three spaces are sent as they are: they are neither trimmed nor taken as no search, which
    // would be logged as "-".
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,   ,-"));
    // This clears through the search widget, not its inner line edit as above. The reload has to
    // come without fireSearchTimer(), and no wait may be left over that would load a second time.
    page->findChild<AppSearchTextField *>()->clear();
    waitLoaded(4);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,-,-"));
    EXPECT_FALSE(page->searchPending());
}

TEST_F(StoreManagementPageTest, ChipsFilterAndTheRefreshActionDropsBoth)
{
    open();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("storeListChip_active")), Qt::LeftButton);
    waitLoaded(2);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,-,active"));
    // A click on the chip that is already chosen loads again with the same filter; it does not
    // switch the filter off.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("storeListChip_active")), Qt::LeftButton);
    waitLoaded(3);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,-,active"));
    page->findChild<QLineEdit *>()->setText(QStringLiteral("mart"));
    page->fireSearchTimer();
    waitLoaded(4);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,mart,active"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("storeListRefresh")), Qt::LeftButton);
    waitLoaded(5);
    // Refresh drops the text and the filter in a single request. A total of 6 would mean that
    // resetting one of them had started a load of its own.
    EXPECT_EQ(repo->calls.size(), 5);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 1,-,-"));
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("storeListChip_all"))->isChecked());
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("storeListChip_active"))->isChecked());
}

TEST_F(StoreManagementPageTest, PagesLoadNearTheEndUntilAShortPage)
{
    open();
    EXPECT_EQ(list()->count(), 20);
    EXPECT_TRUE(page->cubit()->state().hasMore());
    testing::saveScreenshot(&host, QStringLiteral("store_admin_list_1366"));
    QScrollBar *bar = list()->verticalScrollBar();
    // The scroll range is known only after the cards are laid out. The wait makes sure that there
    // is room to stand clearly away from the end before the limit is tested.
    ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 400; }));
    // The next page loads at 100 pixels from the end but not at 101. With a maximum of 2000, 1899
    // loads nothing and 1900 does.
    bar->setValue(bar->maximum() - 101);
    EXPECT_EQ(repo->calls.size(), 1);
    bar->setValue(bar->maximum() - 100);
    waitLoaded(2);
    EXPECT_EQ(repo->calls.last(), QStringLiteral("getStores 2,-,-"));
    EXPECT_EQ(list()->count(), 40);
    // The 20 new cards must first lengthen the range. Until then the bar may still stand at its
    // old maximum, and setting an unchanged value sends no signal, so page 3 would not be asked
    // for.
    ASSERT_TRUE(testing::waitUntil([&] { return bar->value() < bar->maximum() - 100; }));
    bar->setValue(bar->maximum());
    waitLoaded(3);
    EXPECT_EQ(list()->count(), 45);
    EXPECT_FALSE(page->cubit()->state().hasMore());
    bar->setValue(bar->maximum());
    // A load that should not happen cannot be waited for, so the event loop runs briefly to let a
    // stray call reach the log.
    testing::spinFor(20);
    EXPECT_EQ(repo->calls.size(), 3);
}

TEST_F(StoreManagementPageTest, OnlyTheStoresInViewHaveCardsEachAsTallAsItsLines)
{
    // Every other store has a phone line too.
    repo->stores = [this](int number, std::optional<QString>, std::optional<StoreStatus>) {
        AdminStorePage out;
        for (int i = (number - 1) * 20; i < std::min(45, number * 20); ++i) {
            out.stores.append(storeListStore(i + 1, statusOf(i + 1)));
            // Odd indexes get a phone, so s2 has one while s1 and s3 do not. Neighbouring cards
            // therefore differ in height, which the checks below rely on.
            if (i % 2)
                out.stores.last().phone = QStringLiteral("012 345 %1").arg(i);
        }
        return out;
    };
    open();
    QScrollBar *bar = list()->verticalScrollBar();
    // The loop counter is the call total to expect: the first scroll to the end brings call 2 and
    // the second brings call 3, which makes 45 stores.
    for (int calls = 2; calls <= 3; ++calls) {
        ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 0; }));
        bar->setValue(bar->maximum());
        waitLoaded(calls);
    }
    ASSERT_EQ(list()->count(), 45);
    // The last five stores were added below the old end, so the bar has to go down again before
    // s45 is in view.
    bar->setValue(bar->maximum());
    const QList<QWidget *> shown = list()->cards();
    ASSERT_GE(shown.size(), 2);
    EXPECT_LT(shown.size(), 20);
    EXPECT_EQ(shown.last()->property("storeId").toString(), u"s45");
    EXPECT_EQ(card(QStringLiteral("s1")), nullptr);
    EXPECT_NE(shown.at(0)->height(), shown.at(1)->height());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown.at(i)->isVisible());
        EXPECT_EQ(shown.at(i)->height(), shown.at(i)->sizeHint().height());
        // QRect::bottom() is the last row inside the card, hence the + 1 before the gap of 10. A
        // card at y 0 with height 100 has bottom 99, and the next one starts at 110.
        if (i > 0)
            EXPECT_EQ(shown.at(i)->y(), shown.at(i - 1)->geometry().bottom() + 1 + 10);
    }
    // Cards scrolled away show the stores that come in, with their own lines and height.
    const QList<AdminStore> stores = page->cubit()->state().stores();
    // The stops jump far up and down and also land in the middle of cards, so that cards are taken
    // over from distant stores, with and without a phone line. The failing position is printed
    // through y.
    for (int y : {bar->maximum() / 3, bar->maximum() / 2, 40, bar->maximum() - 7}) {
        bar->setValue(y);
        for (QWidget *c : cards()) {
            const auto store = std::find_if(stores.cbegin(), stores.cend(),
                                            [&](const AdminStore &s) { return s.id == c->property("storeId").toString(); });
            ASSERT_NE(store, stores.cend()) << y;
            EXPECT_EQ(c->findChild<QLabel *>(QStringLiteral("storeCardName"))->text(), store->name) << y;
            EXPECT_EQ(c->findChild<QLabel *>(QStringLiteral("storeCardPhone"))->isVisibleTo(c), store->phone.has_value()) << y;
            EXPECT_EQ(c->height(), c->sizeHint().height()) << y;
        }
    }
    // Unlike cards(), findChildren() also returns the hidden cards that wait for reuse, so this
    // limits the whole pool and not just what is on screen.
    EXPECT_LT(page->findChildren<QWidget *>(QStringLiteral("storeCard")).size(), 30) << "cards are reused, not made per store";
    // Scrolled back, the first store has its card again.
    bar->setValue(0);
    ASSERT_NE(card(QStringLiteral("s1")), nullptr);
    EXPECT_EQ(card(QStringLiteral("s1"))->findChild<QLabel *>(QStringLiteral("storeCardName"))->text(), u"ហាងសុខា");
}

// Works on a cubit of its own without a page, so the order in which the two answers arrive is
// fully under the test's control.
TEST_F(StoreManagementPageTest, AnOlderQuerysPageIsDroppedWhenItAnswers)
{
    StoreManagementCubit cubit(repo);
    testing::await(cubit.load(true));
    // The next page of the old query answers only after a filter change has loaded.
    bool held = true;
    repo->holdStores = [&held](int number) { return held && number == 2; };
    // A QCoro task starts running when it is called, so the page 2 request is already waiting in
    // the fake when the filter changes on the next line.
    auto older = cubit.load(false);
    testing::await(cubit.filterByStatus(QStringLiteral("suspended")));
    held = false;
    testing::await(std::move(older));
    // The filtered answer has three stores. If the late page 2 had been added to it, there would
    // be 3 + 20 = 23.
    EXPECT_EQ(cubit.state().stores().size(), 3);
    EXPECT_EQ(cubit.state().filterStatus(), QStringLiteral("suspended"));
}

TEST_F(StoreManagementPageTest, CardsOfferTheOtherStatusesAndAChangeFollowsTheBadge)
{
    open();
    EXPECT_EQ(card(QStringLiteral("s1"))->findChild<QLabel *>(QStringLiteral("storeCardKyc"))->text(), u"KYC: verified");
    // The store's current status is left out of its menu. A closed store is offered inactive and
    // suspended, but not active.
    EXPECT_EQ(menuEntries(QStringLiteral("s2")), (QStringList{QStringLiteral("Set active"), QStringLiteral("Set suspended")}));
    EXPECT_EQ(menuEntries(QStringLiteral("s3")), (QStringList{QStringLiteral("Set inactive"), QStringLiteral("Set suspended")}));
    EXPECT_EQ(card(QStringLiteral("s3"))->findChild<QLabel *>(QStringLiteral("storeStatusBadge"))->property("background").value<QColor>(),
              QColor(0xF5, 0xF5, 0xF5));
    // The fake ignores which status is asked for, so s2 and s3 stay in the list, and s1 keeps its
    // place at index 0 after it is suspended under the active filter.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("storeListChip_active")), Qt::LeftButton);
    waitLoaded(2);
    // Triggers the action directly, so no menu opens and no nested event loop runs. Entries are
    // matched by object name, which does not depend on their label.
    auto pick = [&](const QString &id, const QString &entry) {
        for (QAction *a : card(id)->findChild<QMenu *>(QStringLiteral("storeCardStatusEntries"))->actions())
            if (a->objectName() == entry)
                a->trigger();
    };
    // Looks the dialog up afresh each time, because a closed one is deleted. The wait after Cancel
    // therefore makes sure that the next lookup cannot find the old dialog.
    auto confirmation = [&] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); };
    // A suspension asks, names the store and needs its reason; Enter there is the safe answer.
    pick(QStringLiteral("s1"), QStringLiteral("storeStatus_suspended"));
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    EXPECT_TRUE(confirmation()->findChild<QLabel *>(QStringLiteral("confirmActionAffects"))->text().startsWith(u"ហាងសុខា"));
    auto *confirm = confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"));
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->isDefault());
    confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !confirmation(); }));
    EXPECT_TRUE(repo->calls.filter(QStringLiteral("updateStoreStatus")).isEmpty());
    pick(QStringLiteral("s1"), QStringLiteral("storeStatus_suspended"));
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    // The spaces around the reason are deliberate: the call log below must show it trimmed.
    // Setting the text also has to enable the confirm button, since click() does nothing on a
    // disabled one.
    confirmation()->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral(" Unpaid fees "));
    confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().stores()[0].status == u"suspended"; }));
    EXPECT_EQ(repo->calls.filter(QStringLiteral("updateStoreStatus")), QStringList{QStringLiteral("updateStoreStatus s1,suspended,Unpaid fees")});
    QLabel *badge = card(QStringLiteral("s1"))->findChild<QLabel *>(QStringLiteral("storeStatusBadge"));
    EXPECT_EQ(badge->text(), u"suspended");
    EXPECT_EQ(badge->property("background").value<QColor>(), QColor(0xFF, 0xEB, 0xEE));
    EXPECT_EQ(badge->property("foreground").value<QColor>(), QColor(0xD3, 0x2F, 0x2F));
    // The property only says which colour the badge was given; this checks that its text is really
    // painted with it.
    EXPECT_TRUE(paintsIn(badge, QColor(0xD3, 0x2F, 0x2F)));

    testing::ToastRecorder toasts(page);
    // The fake throws after it has logged the call. That is why the log counts two updates
    // although the second one fails and s2 stays inactive.
    repo->statusChange = [] { throw std::runtime_error("refused"); };
    // Reactivating asks too, with a reason that may stay empty.
    pick(QStringLiteral("s2"), QStringLiteral("storeStatus_active"));
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(repo->calls.filter(QStringLiteral("updateStoreStatus")).size(), 2);
    EXPECT_EQ(page->cubit()->state().stores()[1].status, u"inactive");
}

TEST_F(StoreManagementPageTest, AStatusPickedFromTheOpenMenuRemakesTheCardUnderIt)
{
    open();
    auto *button = card(QStringLiteral("s2"))->findChild<QToolButton *>(QStringLiteral("storeCardStatusMenu"));
    // A QPointer turns null when its object is deleted, so the test can later see that the old
    // card's menu is gone without touching a dangling pointer.
    QPointer<QMenu> menu = button->menu();
    // The menu runs its own loop while open; the entry is chosen from inside it.
    QTimer::singleShot(0, menu, [menu] {
        for (QAction *a : menu->actions())
            if (a->objectName() == u"storeStatus_suspended") {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QDialog *confirmation = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (confirmation = page->findChild<QDialog *>(QStringLiteral("confirmAction"))); }));
    confirmation->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"))->setText(QStringLiteral("KYC expired"));
    confirmation->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().stores()[1].status == u"suspended"; }));
    // Waits until the old menu is deleted, so the checks below read the card that replaced it. Its
    // button must be usable again.
    ASSERT_TRUE(testing::waitUntil([&] { return !menu; }));
    EXPECT_EQ(card(QStringLiteral("s2"))->findChild<QLabel *>(QStringLiteral("storeStatusBadge"))->text(), u"suspended");
    EXPECT_TRUE(card(QStringLiteral("s2"))->findChild<QToolButton *>(QStringLiteral("storeCardStatusMenu"))->isEnabled());
}

TEST_F(StoreManagementPageTest, AFirstFailureOffersARetryAndNoStoresSaysSo)
{
    int calls = 0;
    // The counter is captured by reference, so the first load fails and the retry gets an empty
    // page.
    repo->stores = [&calls](int, std::optional<QString>, std::optional<StoreStatus>) -> AdminStorePage {
        if (++calls == 1)
            throw std::runtime_error("down");
        return {};
    };
    // Built by hand because open() waits for the loaded status, which this first load does not
    // reach.
    page = new StoreManagementPage(repo, {}, &host);
    page->resize(host.size());
    page->show();
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().status == StoreManagementStatus::error; }));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("storeListError"))->isVisible());
    testing::saveScreenshot(&host, QStringLiteral("store_admin_list_error_1366"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("storeListRetry")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().status == StoreManagementStatus::loaded; }));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("storeListEmpty"))->isVisible());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("storeListEmpty"))->text(), u"No stores found");
}

} // namespace
} // namespace zv::store_admin
