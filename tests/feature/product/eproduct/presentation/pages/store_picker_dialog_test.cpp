/*
 * Drives the store picker dialog against an in-memory store repository and checks the real
 * repository's query and parsing against a canned response. The fake records a call before it
 * answers, and it can hold answers back, so a test can decide in which order overlapping loads
 * finish. The tests move the dialog on by scrolling its list, typing and firing its search timer
 * by hand, then compare the dialog's stores with the recorded calls. Loading is asynchronous, so a
 * step that depends on an answer waits for it first.
 */
#include "feature/product/eproduct/presentation/pages/store_picker_dialog.h"

#include "../../../data/product_repository_fixture.h"
#include "../../../../store_management/store_admin_fake_repository.h"
#include "feature/store_management/data/repositories/store_management_repository_impl.h"
#include "core/services/translator.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <vector>

namespace zv::testing {
namespace {

class PickerStores final : public FakeStoreManagementRepository {
public:
    // The page and search of one getStores call; the status filter is ignored by this fake.
    struct Call {
        int page;
        std::optional<QString> search;
    };
    QList<Call> pickerCalls;
    // With the 20 stores a page that the tests expect, 45 gives two full pages and a last one of
    // 5, so a second page loads in full.
    int total = 45;
    // A search finds this many stores, with ids "<search>-<n>".
    int searchHits = 0;
    // With `holdEach`, every call waits until the test resumes it (in `waiting`, in call order).
    bool holdEach = false;
    // Handles stay here after being resumed, which keeps an index equal to the call's number.
    // Resume each one once at most.
    std::vector<std::coroutine_handle<>> waiting;
    // Awaiter that lets getStores run straight through unless holdEach is set. Otherwise it parks
    // the coroutine until the test resumes its handle.
    struct Gate {
        PickerStores &repo;
        bool await_ready() const noexcept { return !repo.holdEach; }
        void await_suspend(std::coroutine_handle<> h) { repo.waiting.push_back(h); }
        void await_resume() const noexcept {}
    };
    QCoro::Task<store_admin::AdminStorePage> getStores(int page, std::optional<QString> search,
                                                       std::optional<store_admin::StoreStatus>) override
    {
        const int limit = store_admin::StoreManagementRepository::storesPageSize;
        // Recorded ahead of the gate, so a test can see that a call was made while its answer is
        // still held.
        pickerCalls.append({page, search});
        co_await Gate{*this};
        store_admin::AdminStorePage out;
        // Read after the gate: a total or searchHits changed while the call is held shows in its
        // answer.
        out.total = search ? searchHits : total;
        // A search ignores the page number and returns its hits in one go; "ab" with 3 hits gives
        // ab-0, ab-1 and ab-2.
        for (int i = 0; search && i < searchHits; ++i)
            out.stores.append(AdminStore{*search + u'-' + QString::number(i), *search, QString(), QStringLiteral("active"),
                                         std::nullopt});
        // Stops at the page size or at the total, whichever comes first: page 3 of 45 runs from 40
        // to 44, and page 4 is empty.
        for (int i = 0; !search && i < limit && (page - 1) * limit + i < total; ++i) {
            const int n = (page - 1) * limit + i;
            // Store 1 has its status in capitals, so the dialog must ignore case to show it as
            // suspended.
            out.stores.append(AdminStore{QStringLiteral("s%1").arg(n), QStringLiteral("ហាង Store %1").arg(n),
                                         QStringLiteral("ST-%1").arg(n), n == 1 ? QStringLiteral("SUSPENDED") : QStringLiteral("active"),
                                         std::nullopt});
        }
        co_return out;
    }
};

TEST(StorePickerDialogTest, SearchWaitsForTypingPagesNearTheEndAndShowsTheAllStoresRow)
{
    // Translated texts only for the pictures: other tests read the keys.
    if (qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
        Translator::instance().load();
    auto stores = std::make_shared<PickerStores>();
    QWidget host;
    host.resize(1366, 768);
    host.show();
    StorePickerDialog dialog(stores, &host);
    dialog.show();
    // The first page is loaded without any action by the user.
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 20; }));
    ASSERT_EQ(stores->pickerCalls.size(), 1);
    EXPECT_EQ(stores->pickerCalls[0].page, 1);
    EXPECT_FALSE(stores->pickerCalls[0].search.has_value());
    QLabel *suspended = nullptr;
    for (QLabel *pill : dialog.findChildren<QLabel *>(QStringLiteral("storePickerStatus")))
        if (pill->text() == u"suspended")
            suspended = pill;
    ASSERT_NE(suspended, nullptr);
    // The alpha byte does not matter here, because name() returns just the red, green and blue
    // part.
    EXPECT_EQ(suspended->property("colorName").toString(), QColor(0xFFF44336).name());
    saveScreenshot(&dialog, QStringLiteral("store_picker"));

    auto *list = dialog.findChild<QScrollArea *>(QStringLiteral("storePickerList"));
    // The range stays 0 until the rows are laid out. Scrolling before that would set 0 on a bar
    // already at 0, which emits no change and so would ask for no page.
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 40; }));
    EXPECT_EQ(stores->pickerCalls.last().page, 2);

    // The blanks around the text check that the search is trimmed: the repository must receive
    // "zz".
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("storePickerSearch")), QStringLiteral(" zz "));
    // Typing just leaves a search pending; the request goes out when the timer fires, which the
    // test triggers instead of waiting for the delay.
    EXPECT_TRUE(dialog.searchPending());
    const qsizetype before = stores->pickerCalls.size();
    dialog.fireSearchTimer();
    ASSERT_TRUE(waitUntil([&] { return stores->pickerCalls.size() == before + 1; }));
    EXPECT_EQ(stores->pickerCalls.last().search, QStringLiteral("zz"));
    EXPECT_EQ(stores->pickerCalls.last().page, 1);
    // searchHits is still 0, so this search finds nothing and the empty notice appears. The row
    // for all stores must remain usable even then.
    ASSERT_TRUE(waitUntil([&] { return dialog.findChild<QLabel *>(QStringLiteral("storePickerNoStores")) != nullptr; }));
    EXPECT_NE(dialog.findChild<QWidget *>(QStringLiteral("storePickerAll")), nullptr);

    StoreSelection chosen;
    QObject::connect(&dialog, &StorePickerDialog::chosen, [&](const StoreSelection &s) { chosen = s; });
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("storePickerAll")), Qt::LeftButton);
    EXPECT_TRUE(chosen.allStores);
}

// A search while page 2 is on its way: the late page is dropped, the search's stores remain,
// and once the search is cleared, scrolling asks for page 2 again.
TEST(StorePickerDialogTest, ASearchDuringLoadMoreKeepsOnlyItsStoresAndPagingGoesOn)
{
    auto stores = std::make_shared<PickerStores>();
    // Set before the dialog is built, so its very first load is held too.
    stores->holdEach = true;
    stores->searchHits = 3;
    QWidget host;
    host.resize(1366, 768);
    host.show();
    StorePickerDialog dialog(stores, &host);
    dialog.show();
    // Answers the call with this number, waiting until it has reached the gate. The numbers follow
    // the call order: 0 first page, 1 page 2, 2 the search, 3 the list after clearing, 4 page 2
    // again. The lambda must return void because ASSERT_TRUE returns from it on failure, and such
    // a failure does not end the calling test.
    auto release = [&](std::size_t index) {
        ASSERT_TRUE(waitUntil([&] { return stores->waiting.size() > index; }));
        stores->waiting.at(index).resume();
    };
    auto ids = [&] {
        QStringList out;
        for (const store_admin::AdminStore &store : dialog.stores())
            out << store.id;
        return out;
    };
    auto *list = dialog.findChild<QScrollArea *>(QStringLiteral("storePickerList"));
    auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("storePickerSearch"));
    release(0);
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 20 && list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return stores->pickerCalls.size() == 2; }));
    QTest::keyClicks(search, QStringLiteral("ab"));
    dialog.fireSearchTimer();
    ASSERT_TRUE(waitUntil([&] { return stores->pickerCalls.size() == 3; }));
    EXPECT_EQ(dialog.stores().size(), 20) << "the stores stay in view until the search answers";
    // The search is answered before the older page 2 request, so the late page arrives on top of
    // the search's result.
    release(2);
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 3; }));
    release(1);
    // A dropped answer leaves nothing to wait for, so the test gives the late page some time to do
    // harm before looking.
    spinFor(30);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("ab-0"), QStringLiteral("ab-1"), QStringLiteral("ab-2")}));
    // The late page must not move the page counter either, or the next load would skip a page.
    EXPECT_EQ(dialog.page(), 1);

    search->clear();
    dialog.fireSearchTimer();
    release(3);
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 20 && list->verticalScrollBar()->maximum() > 0; }));
    // setValue emits a change only when the value differs. Going to the top first makes the jump
    // to the end count as a scroll even if the bar already stood there.
    list->verticalScrollBar()->setValue(0);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // A fifth call shows that the dropped page did not leave the dialog believing that a load is
    // still running.
    ASSERT_TRUE(waitUntil([&] { return stores->pickerCalls.size() == 5; }));
    EXPECT_EQ(stores->pickerCalls.last().page, 2);
    EXPECT_FALSE(stores->pickerCalls.last().search.has_value());
    release(4);
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 40; }));
}

TEST(StorePickerDialogTest, ThePickerFitsANarrowWindow)
{
    if (qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
        Translator::instance().load();
    auto stores = std::make_shared<PickerStores>();
    QWidget host;
    host.resize(480, 860);
    host.show();
    StorePickerDialog dialog(stores, &host);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.stores().size() == 20; }));
    // Both rectangles are put in screen coordinates, since the dialog may be a window of its own
    // with its own origin.
    const QRect hostOnScreen(host.mapToGlobal(QPoint(0, 0)), host.size());
    EXPECT_TRUE(hostOnScreen.contains(QRect(dialog.mapToGlobal(QPoint(0, 0)), dialog.size())));
    saveScreenshotWithPopup(&host, &dialog, QStringLiteral("store_picker_480x860"));
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class StoreManagementRepositoryTest : public ProductRepositoryFixture {};

TEST_F(StoreManagementRepositoryTest, TheQuerySendsASearchOnlyWhenThereIsOne)
{
    // The second array element is a string, not an object: it must be skipped without failing the
    // whole page. The store has no status, which must read as active.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/stores"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("s1")},
                                                       {QStringLiteral("name"), QStringLiteral("ZV Mart")}},
                                           QStringLiteral("not a store")}));
    store_admin::StoreManagementRepositoryImpl stores(client);
    // An empty string still fills the optional, so this checks that the query looks at the text
    // and not just at whether a value is present.
    store_admin::AdminStorePage page = QCoro::waitFor(stores.getStores(2, QString()));
    EXPECT_EQ(last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(last().queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("search")));
    ASSERT_EQ(page.stores.size(), 1);
    EXPECT_EQ(page.stores[0].status, QStringLiteral("active"));
    // The skipped element is not counted: two entries come in, one store and a total of 1 come
    // out.
    EXPECT_EQ(page.total, 1);
    page = QCoro::waitFor(stores.getStores(1, QStringLiteral("mart")));
    EXPECT_EQ(last().queryValue(QStringLiteral("search")), QStringLiteral("mart"));
}

} // namespace
} // namespace zv::testing
