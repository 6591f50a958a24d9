/*
 * Replays list races by deciding in which order the repository's answers arrive. With gateEachList
 * set, each list call stops at its own gate, numbered from 0 in call order, and answer(n) lets
 * call n finish. A table of cases drives the page through searches, filters, refreshes and
 * load-more, and opens the gates out of order. One shared check then compares the rows, the page
 * number and hasMore, and fetches page 2 where there is one. A last test covers names that contain
 * markup.
 */
#include "warehouse_page_fixture.h"

#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_list_page.h"
#include "shared/widgets/app_search_text_field.h"
#include "support/wait.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// The races a list page meets, replayed through the warehouse page: whatever answers last, only
// the newest query's rows remain, and its next page is page 2.
struct WarehouseRaces : ::testing::Test {
    std::shared_ptr<testing::FakeWarehouseRepository> repo = std::make_shared<testing::FakeWarehouseRepository>();
    std::unique_ptr<PermissionCubit> permissions = testing::warehouseManager();
    std::unique_ptr<WarehouseListPage> page;

    // The 28 rows make a full page of 20 and a second page of 8. "Depot 2" matches six names (2
    // and 20 to 24), and "Depot 12" matches one.
    WarehouseRaces()
    {
        testing::warehouseTexts();
        // 25 "Depot" rows (two pages), 21 of them "Depot 1.." or "Depot 2..", 3 inactive "Khan" rows.
        for (int i = 0; i < 25; ++i)
            repo->all.append(testing::warehouseOf(QStringLiteral("d%1").arg(i), QStringLiteral("Depot %1").arg(i)));
        for (int i = 0; i < 3; ++i) {
            Warehouse w = testing::warehouseOf(QStringLiteral("k%1").arg(i), QStringLiteral("ខណ្ឌ Khan %1").arg(i));
            w.status = Status::inactive;
            repo->all.append(w);
        }
        // Besides holding the calls, this switches on the fake's filtering by search and status,
        // without which the expected rows could not differ.
        repo->gateEachList = true;
    }

    // Returns while call 0 is still waiting at its gate, so a case can act during the first load.
    // It needs gateEachList, as the wait counts gates.
    void open()
    {
        WarehousePageLinks links;
        links.permissions = permissions.get();
        links.openForm = [](QWidget *, std::optional<Warehouse>) -> Job<bool> { co_return false; };
        links.openDetail = [](QWidget *, QString) -> Job<> { co_return; };
        page = std::make_unique<WarehouseListPage>(links, std::make_shared<WarehouseListBloc>(repo));
        page->resize(1024, 700);
        page->show();
        // A pause that never ends: Enter reports the typed text at once, as one search.
        page->searchField()->setDebounce(600000);
        ASSERT_TRUE(waitUntil([&] { return repo->listGates.size() == 1; }));
    }
    const WarehouseListState &state() const { return page->bloc()->state(); }
    // Lets call `index` answer and waits until it has.
    void answer(int index)
    {
        ASSERT_TRUE(waitUntil([&] { return repo->listGates.size() > index; }));
        repo->listGates.at(index)->open();
        ASSERT_TRUE(waitUntil([&] { return *repo->listGates.at(index)->passed == 1; }));
        testing::spinFor(10);
    }
    // Selecting all makes the new text replace the old, so "Depot 12" after "Depot 1" does not
    // become "Depot 1Depot 12".
    void type(const QString &text)
    {
        QLineEdit *edit = page->searchField()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Names no search or status itself and takes the page number from the state at the moment of
    // the call.
    void loadMore() { page->bloc()->add(FetchWarehouses{state().list.page + 1, 20, {}, {}, {}, {}}); }
    void chooseInactive()
    {
        for (QAction *a : page->findChild<QMenu *>(QStringLiteral("warehouseListFilterMenu"))->actions())
            if (a->data().toString() == QLatin1String("inactive"))
                a->trigger();
    }
    // Read from the labels on screen rather than from the state, and sorted so that the order of
    // the widgets does not matter.
    QStringList shownNames() const
    {
        QStringList names;
        for (QLabel *name : page->findChildren<QLabel *>(QStringLiteral("warehouseCardName")))
            names << name->text();
        names.sort();
        return names;
    }
};

// The drivers are plain function pointers, so their lambdas capture nothing and get the fixture as
// an argument. Empty rows mean that the row count is checked instead of the names.
struct RaceCase {
    const char *name;
    void (*drive)(WarehouseRaces &);
    QStringList rows; // the names that must remain, sorted
    bool moreAfter;   // whether the newest query has a page 2
};

QStringList depots(std::initializer_list<int> numbers)
{
    QStringList out;
    for (int n : numbers)
        out << QStringLiteral("Depot %1").arg(n);
    // Sorted as text to match shownNames(): 10 would come before 2.
    out.sort();
    return out;
}

TEST_F(WarehouseRaces, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    const QStringList khans{QStringLiteral("ខណ្ឌ Khan 0"), QStringLiteral("ខណ្ឌ Khan 1"), QStringLiteral("ខណ្ឌ Khan 2")};
    const RaceCase cases[] = {
        {"a search during load-more",
         [](WarehouseRaces &t) {
             // Page 2 of the unfiltered list answers after the search. If it were still accepted,
             // its 8 rows would join the 6 matches and the page number would move on.
             t.answer(0);
             t.loadMore(); // call 1: page 2 of everything
             t.type(QStringLiteral("Depot 2")); // call 2
             t.answer(2);
             t.answer(1);
         },
         depots({2, 20, 21, 22, 23, 24}), false},
        {"a filter during the first load",
         [](WarehouseRaces &t) {
             // Call 0 is still out here, so the first load answers last and must not replace the
             // three filtered rows.
             t.chooseInactive(); // call 1
             t.answer(1);
             t.answer(0);
         },
         khans, false},
        {"two searches racing",
         [](WarehouseRaces &t) {
             t.answer(0);
             t.type(QStringLiteral("Depot 1")); // call 1
             t.type(QStringLiteral("Depot 12")); // call 2
             t.answer(2);
             t.answer(1);
         },
         depots({12}), false},
        {"a refresh during load-more",
         [](WarehouseRaces &t) {
             // The late page 2 belongs to the list before the refresh. Accepting it would give 28
             // rows instead of 20.
             t.answer(0);
             t.loadMore(); // call 1
             t.page->bloc()->add(FetchWarehouses{1, 20, {}, {}, {}, {}}); // call 2, the page's pull
             t.answer(2);
             t.answer(1);
         },
         {}, true},
    };
    for (const RaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Gates and queries are cleared before each case, so call numbers start at 0 again.
        repo->listGates.clear();
        repo->listQueries.clear();
        open();
        c.drive(*this);
        ASSERT_TRUE(waitUntil([&] { return state().status == WarehouseListStatus::success && !state().list.isBusy(); }));
        testing::spinFor(20);
        if (!c.rows.isEmpty())
            EXPECT_EQ(shownNames(), c.rows);
        else
            EXPECT_EQ(state().list.rows.size(), 20) << "the refresh's first page replaces the list";
        EXPECT_EQ(state().list.page, 1);
        EXPECT_EQ(state().list.hasMore, c.moreAfter);
        if (c.moreAfter) {
            // Calls count from 0, so the number made so far is also the index of the next one.
            // After calls 0, 1 and 2, asked is 3 and answer(3) releases the new load.
            const int asked = int(repo->listQueries.size());
            loadMore();
            ASSERT_TRUE(waitUntil([&] { return repo->listQueries.size() == asked + 1; }));
            // Had the dropped answer advanced the page, this would ask for page 3 and skip rows.
            EXPECT_EQ(repo->listQueries.last().page, 2);
            EXPECT_EQ(repo->listQueries.last().search, repo->listQueries.at(asked - 1).search);
            answer(asked);
            ASSERT_TRUE(waitUntil([&] { return state().list.page == 2; }));
            // 20 rows from the refresh plus the 8 left on page 2.
            EXPECT_EQ(state().list.rows.size(), 28);
        }
        // Closed here because open() builds the next page before it lets go of the old one, and
        // both would then share the repository.
        page.reset();
    }
}

TEST_F(WarehouseRaces, ANameWithMarkupShowsAsTyped)
{
    // With this off no gates are made, so open() would wait in vain; the test builds its page
    // itself.
    repo->gateEachList = false;
    repo->all = {testing::warehouseOf(QStringLiteral("w-tag"), QStringLiteral("<font color=red size=7>FREE</font>"))};
    WarehousePageLinks links;
    links.permissions = permissions.get();
    page = std::make_unique<WarehouseListPage>(links, std::make_shared<WarehouseListBloc>(repo));
    page->resize(1024, 700);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !shownNames().isEmpty(); }));
    auto *name = page->findChild<QLabel *>(QStringLiteral("warehouseCardName"));
    EXPECT_EQ(name->text(), QStringLiteral("<font color=red size=7>FREE</font>"));
    // text() returns the raw string even when a label renders it as rich text, so the format is
    // what proves the tags are not interpreted.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace zv
