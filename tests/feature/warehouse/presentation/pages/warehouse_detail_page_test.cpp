/*
 * Drives the warehouse detail page as a user would, by clicking, typing and scrolling, over a fake
 * repository. The fixture pushes the page on a navigator and replaces the links to other pages
 * with stubs that note what they were asked to open. A click leads to the page's bloc, from there
 * to the repository, and back into a zone tree that is made again after a change. For that reason
 * tests look the tree up anew after each change and wait on a condition before they read it. The
 * repository's gate holds answers back where a test needs to see the page in between.
 */
#include "../../warehouse_page_fixture.h"
#include "shared/widgets/number_field_check.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "shared/widgets/permission_guard.h"
#include "core/services/change_notice.h"
#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_detail_page.h"
#include "feature/warehouse/presentation/widgets/warehouse_zone_tree.h"
#include "feature/warehouse/presentation/widgets/zone_form_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;
using Button = WarehouseZoneTree::Button;

// Holds what a page needs around it, and the records of what its links were asked for. The host
// comes before the navigator because the navigator is given its address.
struct WarehouseDetailPageTest : ::testing::Test {
    std::shared_ptr<testing::FakeWarehouseRepository> repo = std::make_shared<testing::FakeWarehouseRepository>();
    std::unique_ptr<PermissionCubit> permissions = testing::warehouseManager();
    QStackedWidget host;
    Navigator navigator{&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/")};
    // A guarded pointer: the page is handed to the navigator, and this turns null when the page is
    // deleted.
    QPointer<WarehouseDetailPage> page;
    std::unique_ptr<testing::ToastRecorder> toasts;
    // The warehouse id and the tab number of each stock dashboard that was opened, in order.
    QList<std::pair<QString, int>> dashboards;
    QStringList transfers;
    QList<std::optional<Warehouse>> formsOpened;
    // What the stub form reports when it closes: true stands for a saved form.
    bool formSaves = true;

    WarehouseDetailPageTest()
    {
        testing::warehouseTexts();
        repo->detail.totalSkuCount = 42;
        repo->detail.totalInventoryValue = 12345.6;
        repo->detail.contactName = QStringLiteral("សុខ ដារា Sok Dara");
        repo->detail.phone = QStringLiteral("012345601");
        repo->detail.specialHandling = {SpecialHandlingType::fragile};
        // Arranged to catch wrong tree building. The first aisle comes before its own parent,
        // "Aisle 0" comes after "Aisle 1" so that sorting by name would show, and the last bin
        // names a parent that does not exist.
        repo->zones = {
            testing::zoneOf(QStringLiteral("aisle"), QStringLiteral("Aisle 1"), QStringLiteral("zoneA"), LocationType::aisle),
            testing::zoneOf(QStringLiteral("zoneA"), QStringLiteral("Zone A · តំបន់ A"), std::nullopt),
            testing::zoneOf(QStringLiteral("bay"), QStringLiteral("Bay 1"), QStringLiteral("aisle"), LocationType::bay),
            testing::zoneOf(QStringLiteral("zoneB"), QStringLiteral("Zone B · តំបន់ B"), std::nullopt),
            testing::zoneOf(QStringLiteral("orphan"), QStringLiteral("Lost bin"), QStringLiteral("gone"), LocationType::bin),
            testing::zoneOf(QStringLiteral("aisle0"), QStringLiteral("Aisle 0"), QStringLiteral("zoneA"), LocationType::aisle),
        };
        host.resize(1366, 900);
        host.show();
    }

    // Makes a page for w1 and pushes it. Another permission holder can be passed in. Waiting is
    // turned off for a load that is held back or meant to fail, since neither the tree nor the
    // empty notice would turn up.
    void open(PermissionCubit *holder = nullptr, bool wait = true)
    {
        WarehousePageLinks links;
        links.permissions = holder ? holder : permissions.get();
        links.stockDashboard = [this](const QString &id, int tab) -> QWidget * {
            dashboards.append({id, tab});
            return new QWidget;
        };
        links.stockTransfer = [this](const QString &id) -> QWidget * {
            transfers.append(id);
            return new QWidget;
        };
        links.openForm = [this](QWidget *, std::optional<Warehouse> w) -> Job<bool> {
            formsOpened.append(w);
            // A saved form's repository announces the change; the detail follows it.
            if (formSaves && w)
                announceChange(RecordKind::warehouse, w->id, ChangeType::updated);
            co_return formSaves;
        };
        // The fixture keeps no ownership; the navigator has the page from the push onwards.
        page = new WarehouseDetailPage(QStringLiteral("w1"), links, std::make_shared<WarehouseDetailBloc>(repo));
        auto pushing = navigator.pushPage(page, RouteSettings{QStringLiteral("/warehouse/detail"), {}});
        Q_UNUSED(pushing);
        // A new recorder goes with each page, so texts from a page opened earlier in the same test
        // are not counted again.
        toasts = std::make_unique<testing::ToastRecorder>(page.data());
        if (wait)
            ASSERT_TRUE(waitUntil([&] { return tree() != nullptr || page->findChild<QLabel *>(QStringLiteral("warehouseZonesEmpty")); }));
    }
    // Null while no tree exists, which includes the time a zone change is under way. Call it again
    // after a change and do not keep the pointer.
    WarehouseZoneTree *tree() const { return page ? page->findChild<WarehouseZoneTree *>() : nullptr; }
    // Lists the visible rows from top to bottom with one dash for each level: "--bay" is a bay two
    // levels down. The tree must exist when this is called.
    QStringList shown() const
    {
        QStringList out;
        for (const auto &node : tree()->nodes())
            out.append(QString(node.depth, u'-') + tree()->zoneOf(node).id);
        return out;
    }
    // The reference points into the tree's own nodes, so it must not be kept across a fold or a
    // zone change. A zone that is not visible throws, which fails the test at once.
    const WarehouseZoneTree::Node &node(const QString &id) const
    {
        for (const auto &n : tree()->nodes())
            if (tree()->zoneOf(n).id == id)
                return n;
        throw std::runtime_error("no such node");
    }
    void press(const QString &id, Button button)
    {
        // The buttons are areas of the tree and not widgets, so the click goes to the tree at the
        // middle of the area. An empty area means the row does not offer that button.
        const QRect r = tree()->buttonRect(node(id), button);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(tree(), Qt::LeftButton, {}, r.center());
    }
    // Looks below the host and not just below the page, and gives null when no such popup is open.
    template <class T> T *popup(const char *name) const { return host.findChild<T *>(QLatin1String(name)); }
    // A missing label gives an empty string, so a check against an empty text holds both for a row
    // that was left out and for one that is blank.
    QString text(const char *name) const
    {
        auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

TEST_F(WarehouseDetailPageTest, ShowsTheHeaderFiguresAndContact)
{
    open();
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("get w1"), QStringLiteral("zones w1")}));
    EXPECT_EQ(page->findChild<CustomAppBar *>()->title(), repo->detail.name);
    EXPECT_EQ(text("warehouseDetailSkusValue"), QStringLiteral("42"));
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("warehouseDetailDefault")), nullptr);
    EXPECT_EQ(text("warehouseDetailHandling"), t("warehouse.special_handling_type.fragile"));
    testing::saveScreenshot(&host, QStringLiteral("warehouse_detail_tree_1366x900"));

    // What the warehouse has, followed by the texts the page must make of it.
    struct Case {
        double value;
        std::optional<QString> contact, phone;
        std::optional<WarehouseType> type;
        QString money, contactRow, phoneRow, typeChip;
    };
    const QString contact = t("warehouse.labels.contact") + QStringLiteral(": ");
    const QString phone = t("warehouse.labels.phone") + QStringLiteral(": ");
    // Amounts get thousands separators and two decimals, so 1234567.891 becomes $1,234,567.89.
    // With a phone but no contact, the contact row shows a dash; with neither, both rows are
    // empty. A warehouse without a type gets the "unknown" chip.
    const Case cases[] = {
        {0, QStringLiteral("Sok Dara"), std::nullopt, WarehouseType::coldStorage, QStringLiteral("$0.00"), contact + QStringLiteral("Sok Dara"),
         QString(), t("warehouse.type.coldStorage").toUpper()},
        {12345.6, std::nullopt, QStringLiteral("012345602"), std::nullopt, QStringLiteral("$12,345.60"), contact + QStringLiteral("—"),
         phone + QStringLiteral("012345602"), t("warehouse.type.unknown").toUpper()},
        {1234567.891, std::nullopt, std::nullopt, WarehouseType::retail, QStringLiteral("$1,234,567.89"), QString(), QString(),
         t("warehouse.type.retail").toUpper()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.money.toStdString());
        repo->detail.totalInventoryValue = c.value;
        repo->detail.contactName = c.contact;
        repo->detail.phone = c.phone;
        repo->detail.type = c.type;
        // The page reads the record when it loads, so each case needs a new page opened after the
        // record was changed.
        navigator.removePage(page);
        open();
        EXPECT_EQ(text("warehouseDetailValueValue"), c.money);
        EXPECT_EQ(text("warehouseDetailContactText"), c.contactRow);
        EXPECT_EQ(text("warehouseDetailPhoneText"), c.phoneRow);
        EXPECT_EQ(text("warehouseDetailType"), c.typeChip);
    }
}

TEST_F(WarehouseDetailPageTest, TheTreeNestsByParentInTheServicesOrder)
{
    open();
    // Five of the six zones appear. Children follow their parent in the order the service gave
    // them, so the first aisle stays ahead of aisle0, and the bin whose parent is missing is left
    // out.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("zoneA"), QStringLiteral("-aisle"), QStringLiteral("--bay"),
                                    QStringLiteral("-aisle0"), QStringLiteral("zoneB")}));
    // Cards are nested in each other: the top zone's card encloses even the bay two levels down.
    EXPECT_TRUE(node(QStringLiteral("zoneA")).card.contains(node(QStringLiteral("bay")).card));
    // A zone without children has nothing to fold.
    EXPECT_TRUE(tree()->buttonRect(node(QStringLiteral("zoneB")), Button::toggle).isEmpty());
    // Folding the aisle hides the bay below it and leaves its sibling aisle0 in view.
    press(QStringLiteral("aisle"), Button::toggle);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("zoneA"), QStringLiteral("-aisle"), QStringLiteral("-aisle0"),
                                    QStringLiteral("zoneB")}));
    EXPECT_FALSE(node(QStringLiteral("aisle")).expanded);
    // The height has to shrink with the folded rows, or a gap would be left under the tree. It is
    // waited for, as layout may follow later.
    EXPECT_TRUE(waitUntil([&] { return tree()->height() == tree()->heightForWidth(tree()->width()); }));
}

TEST_F(WarehouseDetailPageTest, ZoneChangesShowInTheTree)
{
    open();
    // A new zone under a bay starts as a zone and goes last under it.
    press(QStringLiteral("zoneA"), Button::addChild);
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") != nullptr; }));
    auto *sheet = popup<ZoneFormSheet>("zoneFormSheet");
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("zoneFormTitle"))->text(),
              t("warehouse.zone.form.add_to_title", {{"name", QStringLiteral("Zone A · តំបន់ A")}}));
    // The type offered is zone, whatever the parent is; it is not worked out from the parent's
    // level.
    EXPECT_EQ(sheet->findChild<QComboBox *>(QStringLiteral("zoneFormType"))->currentData().toInt(), int(LocationType::zone));
    testing::saveScreenshot(sheet, QStringLiteral("warehouse_zone_sheet"));
    sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormName"))->setText(QStringLiteral("Aisle 9"));
    // The code is still empty. The submit must stop at the sheet, with a message under the code
    // field and nothing sent.
    QTest::mouseClick(sheet->findChild<PrimaryElevatedButton *>(QStringLiteral("zoneFormSubmit")), Qt::LeftButton);
    EXPECT_EQ(sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormCode"))->errorText(), t("warehouse.zone.form.code_required"));
    EXPECT_TRUE(repo->zoneCreates.isEmpty());
    sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormCode"))->setText(QStringLiteral(" a9 "));
    QTest::mouseClick(sheet->findChild<PrimaryElevatedButton *>(QStringLiteral("zoneFormSubmit")), Qt::LeftButton);
    // Waits for both ends of the work: the new row one level down in the tree, and the sheet
    // closed.
    ASSERT_TRUE(waitUntil([&] { return tree() && shown().contains(QStringLiteral("-new1")) && !popup<ZoneFormSheet>("zoneFormSheet"); }));
    EXPECT_EQ(repo->zoneCreates.first().second.parentId, QStringLiteral("zoneA"));
    // The rows now run zoneA, aisle, bay, aisle0, new1, zoneB, so the new one is at index 4, right
    // before zoneB at 5. That makes it the last child of zoneA.
    EXPECT_EQ(shown().indexOf(QStringLiteral("-new1")), shown().indexOf(QStringLiteral("zoneB")) - 1);

    // An edit keeps its place.
    press(QStringLiteral("aisle"), Button::edit);
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") != nullptr; }));
    // Looked up again, because the sheet from the create has closed and the old pointer must not
    // be used.
    sheet = popup<ZoneFormSheet>("zoneFormSheet");
    sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormName"))->setText(QStringLiteral("Aisle 1 · ច្រក 1"));
    QTest::mouseClick(sheet->findChild<PrimaryElevatedButton *>(QStringLiteral("zoneFormSubmit")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repo->zoneUpdates.size() == 1 && tree() && !page->bloc()->state().isZoneMutating; }));
    ASSERT_TRUE(waitUntil([&] { return !popup<ZoneFormSheet>("zoneFormSheet"); }));
    // The edit sends no parent, so it cannot move the zone by accident. The row stays at index 1,
    // directly under zoneA.
    EXPECT_FALSE(repo->zoneUpdates.first().second.parentId);
    EXPECT_EQ(shown().at(1), QStringLiteral("-aisle"));
    EXPECT_EQ(tree()->zoneOf(node(QStringLiteral("aisle"))).name, QStringLiteral("Aisle 1 · ច្រក 1"));

    // Deleting a parent hides its branch; cancelling deletes nothing.
    press(QStringLiteral("zoneA"), Button::remove);
    ASSERT_TRUE(waitUntil([&] { return popup<QDialog>("zoneDeleteDialog") != nullptr; }));
    QTest::mouseClick(popup<QPushButton>("zoneDeleteCancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popup<QDialog>("zoneDeleteDialog") == nullptr; }));
    press(QStringLiteral("zoneA"), Button::remove);
    ASSERT_TRUE(waitUntil([&] { return popup<QDialog>("zoneDeleteDialog") != nullptr; }));
    QTest::mouseClick(popup<QPushButton>("zoneDeleteConfirm"), Qt::LeftButton);
    // The aisles, the bay and the new zone are not deleted with their parent. They drop out of
    // view because no visible row leads to them any more.
    ASSERT_TRUE(waitUntil([&] { return tree() && shown() == QStringList{QStringLiteral("zoneB")} && !popup<QDialog>("zoneDeleteDialog"); }));
    // One delete in the log after two dialogs shows that the cancelled one sent nothing.
    EXPECT_EQ(repo->zoneDeletes, QStringList{QStringLiteral("zoneA")});

    // A failed change toasts once and leaves the tree.
    repo->failZoneChange = QStringLiteral("Location still holds stock");
    press(QStringLiteral("zoneB"), Button::remove);
    ASSERT_TRUE(waitUntil([&] { return popup<QDialog>("zoneDeleteDialog") != nullptr; }));
    QTest::mouseClick(popup<QPushButton>("zoneDeleteConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toasts->texts().contains(QStringLiteral("Location still holds stock")) && tree(); }));
    // Leaves time for a second toast to appear, as the check is that there is exactly one.
    testing::spinFor(30);
    EXPECT_EQ(toasts->texts().count(QStringLiteral("Location still holds stock")), 1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("zoneB")});
}

// An action on a row far down the list leaves the list where it was: the same rows in view and
// the folded zones still folded, once the answer has come and the tree is made again.
TEST_F(WarehouseDetailPageTest, AnActionOnARowKeepsTheListsPlaceAndFolds)
{
    // Adds 24 racks with one bin each, 48 rows in all, so that the page is long enough to scroll.
    for (int i = 0; i < 24; ++i) {
        const QString n = QString::number(i);
        const QString rack = QStringLiteral("rack") + n;
        repo->zones.append(testing::zoneOf(rack, QStringLiteral("Rack %1 · ធ្នើ %1").arg(n), std::nullopt, LocationType::shelf));
        repo->zones.append(testing::zoneOf(QStringLiteral("bin") + n, QStringLiteral("Bin ") + n, rack, LocationType::bin));
    }
    open();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("warehouseDetailScroll"));
    // Folded before the action, so that the end of the test can tell a kept fold from a tree made
    // with its default state.
    press(QStringLiteral("zoneA"), Button::toggle);
    ASSERT_FALSE(node(QStringLiteral("zoneA")).expanded);
    // A long scroll range keeps the middle position well away from both ends, where the bar would
    // be limited by the range and not by the page's own care.
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 1200; }));
    // The rows whose middle is in view, top to bottom.
    const auto rowsInView = [&] {
        QStringList out;
        // Turns the top of the viewport into the tree's own coordinates. With the bar at 700 and
        // the tree starting 300 down the scrolled content, rows from 400 on are in view.
        const int top = scroll->verticalScrollBar()->value() - tree()->mapTo(scroll->widget(), QPoint()).y();
        for (const auto &n : tree()->nodes())
            if (n.row.center().y() > top && n.row.center().y() < top + scroll->viewport()->height())
                out.append(tree()->zoneOf(n).id);
        return out;
    };
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    const int before = scroll->verticalScrollBar()->value();
    const QStringList seen = rowsInView();
    // The last row is about to go, so at least two others are needed for a useful comparison.
    ASSERT_GE(seen.size(), 3);
    // Taking the last row in view means that what is removed lies at or below it, and the rows
    // above have no reason to move.
    const QString target = seen.last();

    // Holds the answer so that the busy bar really takes the tree's place for a while. That is the
    // moment when the content gets shorter and the scroll position could be lost.
    repo->gate.close();
    press(target, Button::remove);
    ASSERT_TRUE(waitUntil([&] { return popup<QDialog>("zoneDeleteDialog") != nullptr; }));
    QTest::mouseClick(popup<QPushButton>("zoneDeleteConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QProgressBar *>(QStringLiteral("warehouseZonesBusy")) != nullptr; }));
    repo->gate.open();
    ASSERT_TRUE(waitUntil([&] { return tree() && !page->bloc()->state().isZoneMutating && !popup<QDialog>("zoneDeleteDialog"); }));
    // Waited for and not read at once, since the position can only come back when the new tree has
    // its full height.
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() == before; }))
        << scroll->verticalScrollBar()->value() << " of " << scroll->verticalScrollBar()->maximum() << ", was " << before;
    // Compares the rows in view without the last one, which was the row deleted.
    EXPECT_EQ(rowsInView().mid(0, seen.size() - 1), seen.mid(0, seen.size() - 1));
    EXPECT_FALSE(rowsInView().contains(target));
    EXPECT_FALSE(node(QStringLiteral("zoneA")).expanded) << "a folded zone stays folded";
    EXPECT_FALSE(shown().contains(QStringLiteral("-aisle")));
}

TEST_F(WarehouseDetailPageTest, TheBusyBarStandsInForTheTreeDuringAChange)
{
    open();
    repo->gate.close();
    // Sent straight to the bloc, which skips the confirmation dialog; this test is about the time
    // between request and answer.
    page->bloc()->add(DeleteZone{QStringLiteral("zoneB")});
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QProgressBar *>(QStringLiteral("warehouseZonesBusy")) != nullptr; }));
    // The tree is gone during a change, not merely hidden, so a pointer to it taken earlier is no
    // longer valid.
    EXPECT_EQ(tree(), nullptr);
    repo->gate.open();
    ASSERT_TRUE(waitUntil([&] { return tree() != nullptr; }));
}

TEST_F(WarehouseDetailPageTest, EmptyingARangeRemovesItAndTheSheetShowsItGone)
{
    WarehouseLocation chiller = testing::zoneOf(QStringLiteral("cold"), QStringLiteral("Chiller · ទូរត្រជាក់"), std::nullopt);
    chiller.temperatureZone = TemperatureZone{2, 8, TemperatureUnit::celsius};
    repo->zones = {chiller};
    open();
    press(QStringLiteral("cold"), Button::edit);
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") != nullptr; }));
    auto *sheet = popup<ZoneFormSheet>("zoneFormSheet");
    auto *min = sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMin"));
    auto *max = sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMax"));
    // The fields are filled with one decimal, so a stored 2 shows as 2.0.
    EXPECT_EQ(min->text(), QStringLiteral("2.0"));
    EXPECT_EQ(max->text(), QStringLiteral("8.0"));
    min->setText(QString());
    max->setText(QString());
    QTest::mouseClick(sheet->findChild<PrimaryElevatedButton *>(QStringLiteral("zoneFormSubmit")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repo->zoneUpdates.size() == 1 && tree() && !page->bloc()->state().isZoneMutating; }));
    // The null has to be in the body itself. Leaving the field out would say nothing about the
    // range, so the service would have no reason to remove it.
    EXPECT_EQ(repo->zoneUpdates.first().second.body().value(QStringLiteral("temperature_zone")), QJsonValue(QJsonValue::Null));
    EXPECT_TRUE(repo->zoneUpdates.first().second.body().contains(QStringLiteral("temperature_zone")));
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") == nullptr; }));

    // Opening the sheet again shows that the page took over the zone from the answer. With the old
    // zone still in its state, 2.0 and 8.0 would be back.
    press(QStringLiteral("cold"), Button::edit);
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") != nullptr; }));
    sheet = popup<ZoneFormSheet>("zoneFormSheet");
    EXPECT_EQ(sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMin"))->text(), QString());
    EXPECT_EQ(sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMax"))->text(), QString());
    sheet->reject();
}

TEST_F(WarehouseDetailPageTest, ATemperatureThatCannotBeMeantIsRefusedUnderItsFieldAndNothingIsSent)
{
    // The two texts typed and the message expected under each field; an empty message means that
    // the field has no complaint.
    struct Case {
        const char *minimum;
        const char *maximum;
        const char *minimumMessage;
        const char *maximumMessage;
    };
    // The accepted range runs from -100 to 100, and each end is checked on its own before the two
    // are compared. With 10 and 2 both are valid numbers, so the complaint is about their order
    // and goes under the maximum.
    const Case cases[] = {
        {"abc", "8", "Enter a number, digits only", ""},
        {"2", "9999", "", "Enter 100 or less"},
        {"-500", "8", "Enter -100 or more", ""},
        {"10", "2", "", "notAbove"},
    };
    WarehouseLocation chiller = testing::zoneOf(QStringLiteral("cold"), QStringLiteral("Chiller · ទូរត្រជាក់"), std::nullopt);
    chiller.temperatureZone = TemperatureZone{2, 8, TemperatureUnit::celsius};
    repo->zones = {chiller};
    open();
    press(QStringLiteral("cold"), Button::edit);
    ASSERT_TRUE(waitUntil([&] { return popup<ZoneFormSheet>("zoneFormSheet") != nullptr; }));
    auto *sheet = popup<ZoneFormSheet>("zoneFormSheet");
    auto *min = sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMin"));
    auto *max = sheet->findChild<CustomTextField *>(QStringLiteral("zoneFormTempMax"));
    // The cases share one open sheet, so a new submit must also clear the message left by the one
    // before: the second case expects nothing under the minimum, where the first had put its text.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + " / " + c.maximum);
        min->setText(QString::fromLatin1(c.minimum));
        max->setText(QString::fromLatin1(c.maximum));
        QTest::mouseClick(sheet->findChild<PrimaryElevatedButton *>(QStringLiteral("zoneFormSubmit")), Qt::LeftButton);
        // The word in the table is a marker. The real message contains the translated label of the
        // minimum field, so it is built here.
        const QString maximumMessage = QString::fromLatin1(c.maximumMessage) == u"notAbove"
                                           ? notAboveProblem(t("warehouse.zone.form.temp_min_label"))
                                           : QString::fromLatin1(c.maximumMessage);
        EXPECT_EQ(min->errorText(), QString::fromLatin1(c.minimumMessage));
        EXPECT_EQ(max->errorText(), maximumMessage);
        // The refused text stays in the field for the user to correct.
        EXPECT_EQ(min->text(), QString::fromLatin1(c.minimum));
        // Gives a wrongly sent update time to reach the log before the log is checked for being
        // empty.
        testing::spinFor(20);
        EXPECT_TRUE(repo->zoneUpdates.isEmpty());
        EXPECT_NE(popup<ZoneFormSheet>("zoneFormSheet"), nullptr);
    }
    sheet->reject();
}

TEST_F(WarehouseDetailPageTest, QuickActionsOpenTheStockPagesOfThisWarehouse)
{
    open();
    // Checks that the button exists before clicking it, so a renamed button gives a clear failure
    // and not a crash.
    const auto click = [&](const char *name) {
        auto *button = page->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click("warehouseQuickInventory");
    ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
    navigator.pop();
    // The detail page must be back on top before its next button is clicked.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentPage() == page; }));
    click("warehouseQuickTransactions");
    ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
    navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return navigator.currentPage() == page; }));
    click("warehouseQuickTransfer");
    ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
    // Inventory and transactions open the same dashboard at different tabs, 0 and 1, both for this
    // warehouse. The transfer goes through a link of its own.
    EXPECT_EQ(dashboards, (QList<std::pair<QString, int>>{{QStringLiteral("w1"), 0}, {QStringLiteral("w1"), 1}}));
    EXPECT_EQ(transfers, QStringList{QStringLiteral("w1")});
}

TEST_F(WarehouseDetailPageTest, ASavedEditReloadsAndARetryAsksTheSameWarehouse)
{
    open();
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("warehouseDetailEdit")), Qt::LeftButton);
    // The second read comes from the saved form: its stub announces a change to w1, and the page
    // loads again in response.
    ASSERT_TRUE(waitUntil([&] { return repo->gets.size() == 2 && tree(); }));
    EXPECT_EQ(formsOpened.first()->id, QStringLiteral("w1"));

    repo->failGet = QStringLiteral("Gateway timeout");
    navigator.removePage(page);
    // This load fails, so there will be no tree to wait for; the failure status is awaited
    // instead.
    open(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return page->bloc()->state().status == WarehouseDetailStatus::failure; }));
    repo->failGet.clear();
    auto *retry = page->findChild<QPushButton *>();
    // The retry button is picked out by its translated text among the buttons on the page.
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == t("common.retry"))
            retry = b;
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tree() != nullptr; }));
    // Four reads in all: the first load, the reload after the edit, the failed load of the second
    // page and its retry. Each one asks for w1.
    EXPECT_EQ(repo->gets, (QStringList(4, QStringLiteral("w1"))));
}

TEST_F(WarehouseDetailPageTest, ChangesNeedTheirPermissions)
{
    // May view warehouses and nothing more, so the controls that change something must be out of
    // reach.
    auto viewer = testing::warehouseGrants({{QStringLiteral("warehouse"), QStringLiteral("view")}});
    open(viewer.get());
    EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("warehouseDetailEditGuard"))->isVisible());
    EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("warehouseAddZoneGuard"))->isVisible());
    EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("warehouseQuickTransferGuard"))->isVisible());
    EXPECT_TRUE(tree()->buttonRect(node(QStringLiteral("zoneA")), Button::edit).isEmpty());
    // Folding changes nothing at the service, so a viewer keeps that button while the edit button
    // has no area at all.
    EXPECT_FALSE(tree()->buttonRect(node(QStringLiteral("zoneA")), Button::toggle).isEmpty());
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("warehouseQuickInventory"))->isVisible());
}

// The page leaves while its load or a zone change is out: the answer, good or bad, shows nothing.
TEST_F(WarehouseDetailPageTest, AnAnswerAfterThePageLeftShowsNothing)
{
    // Four runs share one repository, so its counters carry on from run to run and are compared
    // with values taken at the start of each.
    for (const bool zoneChange : {false, true}) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(zoneChange ? "zone change" : "load") + (fails ? ", failing" : ", answering"));
            // Clears the failures of the run before, which would otherwise break the load that a
            // zone change needs first.
            repo->failGet.clear();
            repo->failZoneChange.clear();
            if (zoneChange) {
                open();
                // For a zone change the page loads with the gate open, and only the delete is
                // held. In the other branch the gate is closed before the page opens, so that the
                // load itself is caught.
                repo->gate.close();
                page->bloc()->add(DeleteZone{QStringLiteral("zoneB")});
            } else {
                repo->gate.close();
                open(nullptr, false);
            }
            // Set after the page was opened, because a zone change needs its own load to succeed
            // beforehand.
            if (fails)
                repo->failGet = repo->failZoneChange = QStringLiteral("Service unavailable");
            const QStringList shownBefore = toasts->texts();
            const int passedBefore = *repo->gate.passed;
            const qsizetype zoneAsks = repo->zoneGets.size();
            navigator.removePage(page);
            delete page.data(); // at once, not when the loop next runs
            repo->gate.open();
            ASSERT_TRUE(waitUntil([&] { return *repo->gate.passed > passedBefore; }));
            testing::spinFor(20);
            // Exactly one more passage: the held answer came through and led to no further request
            // at the gate.
            EXPECT_EQ(*repo->gate.passed, passedBefore + 1);
            EXPECT_EQ(repo->zoneGets.size(), zoneAsks) << "a load that lost its page asks no zones";
            EXPECT_EQ(toasts->texts(), shownBefore);
        }
    }
}

} // namespace
} // namespace zv
