/*
 * Replays overlapping searches, filters, refreshes and page loads on the warehouse list page, with
 * each answer released by hand in a chosen order. The fixture opens the page over a fake
 * repository that gives each list call its own gate, numbered from 0 in the order of the calls. An
 * adapter then offers that fixture to the shared race checks through their common interface. A
 * last test, with the gates off, checks that a name is shown as plain text.
 */
#include "../../../warehouse_page_fixture.h"

#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_list_page.h"
#include "shared/widgets/app_search_text_field.h"
#include "support/paged_list_races.h"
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
    // Declared after the permissions, and so destroyed before them, since the page's links hold a
    // bare pointer to them.
    std::unique_ptr<WarehouseListPage> page;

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
        // One gate for each list call, so a test can let a later call answer before an earlier
        // one.
        repo->gateEachList = true;
    }

    // Shows the page and returns once its first load is waiting at gate 0; nothing has been
    // answered yet.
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
        // The call may not have gone out yet, so the gate is waited for before it is opened.
        ASSERT_TRUE(waitUntil([&] { return repo->listGates.size() > index; }));
        repo->listGates.at(index)->open();
        ASSERT_TRUE(waitUntil([&] { return *repo->listGates.at(index)->passed == 1; }));
        // Passing the gate is the repository's side of it; the short spin gives the bloc and the
        // page time to take the answer in.
        testing::spinFor(10);
    }
    // Selecting the old text first makes the new text replace it and not follow it. Enter then
    // reports the search without the pause.
    void type(const QString &text)
    {
        QLineEdit *edit = page->searchField()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Counts on from the page the state holds at this moment, so after page 1 it asks for page 2.
    void loadMore() { page->bloc()->add(FetchWarehouses{state().list.page + 1, 20, {}, {}, {}, {}}); }
    void chooseInactive()
    {
        // The entry is found by its data and not by its label, which depends on the language.
        for (QAction *a : page->findChild<QMenu *>(QStringLiteral("warehouseListFilterMenu"))->actions())
            if (a->data().toString() == QLatin1String("inactive"))
                a->trigger();
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (QLabel *name : page->findChildren<QLabel *>(QStringLiteral("warehouseCardName")))
            names << name->text();
        // Sorted, because the order in which the labels are found is not the order under test.
        names.sort();
        return names;
    }
};

// The page under the shared table of races: a search is typed with Enter, the filter the
// inactive choice, the refresh the pull's first page.
class WarehousePageRaces final : public testing::PagedListRaceSubject {
public:
    WarehousePageRaces()
    {
        // The fixture's constructor has already filled in its 28 rows. They are cleared here, as
        // this subject works with rows tagged by the repository.
        t.repo->taggedPages = true;
        t.repo->all.clear();
    }
    // Joins search and status into one comparable text. A search for main without a status gives
    // "main|", and a query with neither gives "|".
    static QString keyOf(const WarehouseListQuery &q)
    {
        return q.search.value_or(QString()) + u'|' + (q.status ? QString::number(int(*q.status)) : QString());
    }
    void open() override { t.open(); }
    void search(const QString &text) override { t.type(text); }
    void filter() override { t.chooseInactive(); }
    void loadMore() override { t.loadMore(); }
    void refresh() override { t.page->bloc()->add(FetchWarehouses{1, 20, {}, {}, {}, {}}); }
    void answer(int index) override { t.answer(index); }
    int requests() const override { return int(t.repo->listQueries.size()); }
    QString queryOf(int index) const override { return keyOf(t.repo->listQueries.at(index)); }
    int pageOf(int index) const override { return t.repo->listQueries.at(index).page; }
    QStringList rows() const override
    {
        QStringList out;
        // Keeps the first two parts of the id between # signs, so an id "a#2#5" would count as
        // "a#2".
        for (const Warehouse &w : t.state().list.rows)
            out.append(w.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return t.state().list.page; }
    bool settled() const override
    {
        // Success alone is not enough, as the list can be busy with a further request while its
        // status still says success.
        return t.state().status == WarehouseListStatus::success && !t.state().list.isBusy();
    }
    int pageSize() const override { return WarehouseListBloc::pageSize; }

private:
    // The fixture's page and repository, outside a gtest body.
    struct Driver : WarehouseRaces {
        // The base class leaves this pure virtual, so an empty body is needed before the fixture
        // can be created as a plain member.
        void TestBody() override {}
    } t;
};

TEST(WarehousePageRacesTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // Hands over a function and not an object, so each call gives a fresh page and repository with
    // its calls counted from 0.
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<WarehousePageRaces>(); });
}

TEST_F(WarehouseRaces, ANameWithMarkupShowsAsTyped)
{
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
    // The label's text reads the same whether or not it is drawn as markup, and a label left to
    // detect its format would draw this one as such. The format is therefore the check that
    // counts.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace zv
