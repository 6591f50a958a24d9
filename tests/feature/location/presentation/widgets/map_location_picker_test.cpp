/*
 * Exercises the map picker page against a local HTTP service that answers address lookups, place
 * searches and tiles, with a scripted platform for position and permission. Opening the page looks
 * up the address of the starting pin, so tests that count requests first wait for that lookup to
 * finish. From there they move the pin by tap, drag, suggestion or GPS button, and read the
 * outcome from the page, from the recorded requests, or from the PickedLocation delivered when the
 * page closes.
 */
#include "feature/location/presentation/widgets/map_location_picker_page.h"

#include "core/services/place_suggestion.h"
#include "core/services/translator.h"
#include "feature/location/presentation/widgets/map_view.h"
#include "../../location_map_fixture.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// Both coordinates are optional in open(); leaving them out makes the page fall back to its
// default point.
struct MapLocationPickerTest : testing::LocationMapFixture {
    std::unique_ptr<MapLocationPickerPage> open(std::optional<double> lat = std::nullopt, std::optional<double> lon = std::nullopt)
    {
        auto page = std::make_unique<MapLocationPickerPage>(lat, lon);
        page->resize(1366, 768);
        page->show();
        return page;
    }
    // The value label is looked up inside the coordinates row, so that a label with the same
    // object name in another row cannot be taken by mistake.
    QString coordinatesText(MapLocationPickerPage &page) const
    {
        return page.findChild<QWidget *>(QStringLiteral("mapPickerCoordinates"))->findChild<QLabel *>(QStringLiteral("coordRowValue"))->text();
    }
    // Presses the confirm button and returns what the page closes with. There is no waiting
    // between the click and the check, so the page has to emit closed while handling the click;
    // the button must already be enabled, meaning no lookup is running.
    QVariant confirm(MapLocationPickerPage &page)
    {
        QVariant result;
        bool closed = false;
        QObject::connect(&page, &MapLocationPickerPage::closed, [&](const QVariant &r) {
            result = r;
            closed = true;
        });
        auto *button = page.findChild<QPushButton *>(QStringLiteral("mapPickerConfirm"));
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(closed);
        return result;
    }
};

// Esc leaves the picker as its back arrow does: closed without a place.
TEST_F(MapLocationPickerTest, EscLeavesWithoutAPlace)
{
    auto page = open(11.55, 104.92);
    // The optional tells "not closed yet" from "closed with an invalid value". A plain QVariant
    // would look the same in both cases.
    std::optional<QVariant> result;
    QObject::connect(page.get(), &MapLocationPickerPage::closed, [&](const QVariant &r) { result = r; });
    QApplication::setActiveWindow(page.get());
    // Waits for activation, so that the key press reaches a window that is ready to handle it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QTest::keyClick(page.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isValid());
}

// The current-position button stands clear of the selected-location panel at both desk sizes.
TEST_F(MapLocationPickerTest, TheCurrentPositionButtonStandsAboveTheSelectedLocationPanel)
{
    // The address is repeated four times to make the panel as tall as a long real address would,
    // since that is when it could grow into the button.
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/reverse"),
               FakeResponse::body(200, testing::placeResult(11.55, 104.92, QStringLiteral("ផ្សារធំថ្មី Central Market, 130 Street 130, Phsar Thmei Ti Muoy, "
                                                                                          "Khan Daun Penh, Phnom Penh, 120203, Cambodia ").repeated(4),
                                                            {{QStringLiteral("road"), QStringLiteral("Street 130")},
                                                             {QStringLiteral("city"), QStringLiteral("Phnom Penh")}})));
    auto page = open(11.55, 104.92);
    // The panel takes its final height after the lookup has been answered, so measuring any
    // earlier would test the wrong layout.
    ASSERT_TRUE(waitUntil([&] { return !page->isResolving(); }));
    auto *fab = page->findChild<QWidget *>(QStringLiteral("mapPickerCurrentLocation"));
    auto *sheet = page->findChild<QWidget *>(QStringLiteral("mapPickerSheet"));
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        page->resize(size);
        QCoreApplication::processEvents();
        EXPECT_FALSE(fab->geometry().intersects(sheet->geometry())) << size.width() << " fab " << fab->y() << " sheet " << sheet->y();
        // Standing above the panel must not push the button out at the top of the page.
        EXPECT_GE(fab->y(), 0);
    }
}

TEST_F(MapLocationPickerTest, WithoutBothCoordinatesThePinStartsAtTheDefaultAndItsAddressIsLookedUpOnce)
{
    // The second case passes a latitude without a longitude. Half a point is ignored as a whole:
    // the pin goes to 11.5564 and not to 13.36.
    for (const auto &[lat, lon] : {std::pair<std::optional<double>, std::optional<double>>{std::nullopt, std::nullopt},
                                   {13.36, std::nullopt}}) {
        // The service is shared by both rounds, so the earlier requests are dropped to let the
        // counts start at zero.
        service.clearRequests();
        auto page = open(lat, lon);
        EXPECT_DOUBLE_EQ(page->pinLatitude(), 11.5564);
        EXPECT_DOUBLE_EQ(page->pinLongitude(), 104.9282);
        EXPECT_DOUBLE_EQ(page->mapView()->camera().zoom, 15);
        ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == 1 && !page->isResolving(); }));
        const FakeRequest r = reverseRequests().first();
        EXPECT_EQ(r.queryValue(QStringLiteral("lat")), QStringLiteral("11.5564"));
        EXPECT_EQ(r.queryValue(QStringLiteral("lon")), QStringLiteral("104.9282"));
        EXPECT_EQ(r.queryValue(QStringLiteral("format")), QStringLiteral("json"));
        EXPECT_EQ(r.queryValue(QStringLiteral("addressdetails")), QStringLiteral("1"));
        // The tile follows from the default point at zoom 15: the column is (104.9282 + 180) / 360
        // * 32768 = 25934.8, cut to 25934, and the row in the same way comes to 15324.
        ASSERT_TRUE(waitUntil([&] {
            return !service.requestsTo(QStringLiteral("GET"), QStringLiteral("/tiles/15/25934/15324.png")).isEmpty();
        }));
        EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("/tiles/15/25934/15324.png")).first().header("User-Agent"),
                  QByteArray("zv_store_app/1.0"));
        // Leaves time for a second lookup, which a camera or layout change could set off, before
        // the count is checked again.
        testing::spinFor(100);
        EXPECT_EQ(reverseRequests().size(), 1);
    }
}

TEST_F(MapLocationPickerTest, TypingSearchesOnceAfterThePauseAndBlanksHideTheSuggestions)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/search"),
               FakeResponse::body(200, QJsonArray{testing::streetPlace(11.5762, 104.923, QStringLiteral("Street 96"))}));
    auto page = open();
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("mapPickerSearch"));
    auto *list = page->findChild<QListWidget *>(QStringLiteral("mapPickerSuggestions"));
    // Two bursts of typing without a pause between them must lead to a single search for the whole
    // text, not one for Wat and another for Wat P.
    QTest::keyClicks(box, QStringLiteral("Wat"));
    QTest::keyClicks(box, QStringLiteral(" P"));
    ASSERT_TRUE(waitUntil([&] { return !searchRequests().isEmpty() && list->isVisible(); }));
    // Waits longer than the debounce time, so that a second search started by the typing would
    // have been sent by now.
    testing::spinFor(MapLocationPickerPage::searchDebounceMs + 200);
    ASSERT_EQ(searchRequests().size(), 1);
    const FakeRequest r = searchRequests().first();
    EXPECT_EQ(r.queryValue(QStringLiteral("q")), QStringLiteral("Wat P"));
    EXPECT_EQ(r.queryValue(QStringLiteral("format")), QStringLiteral("json"));
    EXPECT_EQ(r.queryValue(QStringLiteral("addressdetails")), QStringLiteral("1"));
    EXPECT_EQ(r.queryValue(QStringLiteral("limit")), QStringLiteral("5"));
    EXPECT_EQ(list->count(), 1);
    // The accessible text gives the street line with city and country, so the entry can be read
    // out in full.
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Street 96, Phnom Penh, Cambodia"));
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_suggestions_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_suggestions_480x860"));

    // The selection makes the spaces replace the old text. The list has to hide at once, without
    // waiting for the debounce time.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("   "));
    EXPECT_FALSE(list->isVisible());
    testing::spinFor(MapLocationPickerPage::searchDebounceMs + 200);
    // Still the one earlier search: a blank box must not send a request, even after the pause.
    EXPECT_EQ(searchRequests().size(), 1);
}

// A suggestion shows its street line and, beneath it, the display name that holds the name of
// the place searched for; the row is tall enough for both.
TEST_F(MapLocationPickerTest, ASuggestionShowsTheSearchedPlacesNameBelowItsStreetLine)
{
    // The place's own name occurs in the display name but not in the address parts below, so the
    // street line alone would not show what was searched for.
    const QString market = QStringLiteral("Central Market, 130 Street 130, Phnom Penh, Cambodia");
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/search"),
               FakeResponse::body(200, QJsonArray{testing::placeResult(11.5697, 104.9212, market,
                                                                       QJsonObject{{QStringLiteral("house_number"), QStringLiteral("130")},
                                                                                   {QStringLiteral("road"), QStringLiteral("Street 130")},
                                                                                   {QStringLiteral("city"), QStringLiteral("Phnom Penh")},
                                                                                   {QStringLiteral("country"), QStringLiteral("Cambodia")}})}));
    auto page = open();
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("mapPickerSearch"));
    auto *list = page->findChild<QListWidget *>(QStringLiteral("mapPickerSuggestions"));
    QTest::keyClicks(box, QStringLiteral("Central Market"));
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->count() == 1; }));
    QListWidgetItem *item = list->item(0);
    EXPECT_EQ(item->text(), QStringLiteral("130 Street 130, Phnom Penh, Cambodia"));
    // The row keeps its second line under this role, separate from the item's text, which is the
    // street line.
    EXPECT_EQ(item->data(Qt::UserRole + 1).toString(), market);
    const QFontMetrics metrics(list->font());
    // Twice the font height is the least that two lines need.
    EXPECT_GE(list->visualItemRect(item).height(), 2 * metrics.height()) << "room for both lines";
    testing::saveScreenshot(page.get(), QStringLiteral("map_picker_suggestion_two_lines"));
}

TEST_F(MapLocationPickerTest, AChosenSuggestionIsTheAnswerWithoutALookup)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/search"),
               FakeResponse::body(200, QJsonArray{testing::streetPlace(13.3546, 103.8551, QStringLiteral("Pub Street"), QStringLiteral("Siem Reap"))}));
    auto page = open();
    // The lookup for the starting pin has to be finished first; otherwise a late one could be
    // taken for a lookup caused by the choice.
    ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == 1 && !page->isResolving(); }));
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("mapPickerSearch"));
    auto *list = page->findChild<QListWidget *>(QStringLiteral("mapPickerSuggestions"));
    QTest::keyClicks(box, QStringLiteral("Pub"));
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->count() == 1; }));
    // List items are not widgets of their own, so the click goes to the viewport, at the centre of
    // the item's rectangle in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Pub Street, Siem Reap, Cambodia"));
    EXPECT_DOUBLE_EQ(page->pinLatitude(), 13.3546);
    EXPECT_NEAR(page->mapView()->camera().latitude, 13.3546, 1e-9);
    EXPECT_DOUBLE_EQ(page->mapView()->camera().zoom, 15);
    // Choosing writes the address into the search box, and that change of text must not count as
    // typing. The wait passes the debounce time, after which both counts are still 1.
    testing::spinFor(MapLocationPickerPage::searchDebounceMs + 200);
    EXPECT_EQ(reverseRequests().size(), 1);
    EXPECT_EQ(searchRequests().size(), 1);

    const PickedLocation picked = confirm(*page).value<PickedLocation>();
    EXPECT_DOUBLE_EQ(picked.latitude, 13.3546);
    EXPECT_DOUBLE_EQ(picked.longitude, 103.8551);
    EXPECT_EQ(picked.street, QStringLiteral("Pub Street"));
    EXPECT_EQ(picked.city, QStringLiteral("Siem Reap"));
    EXPECT_EQ(picked.country, QStringLiteral("Cambodia"));
    // The postcode is not passed in above; it comes with the place that the streetPlace helper
    // builds, and has to reach the result too.
    EXPECT_EQ(picked.postcode, QStringLiteral("12000"));
}

// After a drag the answer combines two sources: the point is the new one, the address is the one
// found for the starting pin.
TEST_F(MapLocationPickerTest, ADragMovesTheCoordinatesAndKeepsTheAddress)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/reverse"),
               FakeResponse::body(200, testing::streetPlace(11.5564, 104.9282, QStringLiteral("Norodom Boulevard"))));
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return page->resolvedPlace().has_value() && !page->isResolving(); }));
    MapView *map = page->mapView();
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(600, 300));
    // Moves in steps of 10 pixels, 200 in all, to the left. The map content follows the mouse, so
    // the pin ends up further east and its longitude grows.
    for (int x = 590; x >= 400; x -= 10)
        QTest::mouseMove(map, QPoint(x, 300));
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_GT(page->pinLongitude(), 104.9282);
    EXPECT_EQ(coordinatesText(*page), QString::number(page->pinLatitude(), 'f', 6) + QStringLiteral(", ")
                                          + QString::number(page->pinLongitude(), 'f', 6));
    // The lookup made on opening stays the only one; dragging does not ask again.
    EXPECT_EQ(reverseRequests().size(), 1);
    const PickedLocation picked = confirm(*page).value<PickedLocation>();
    EXPECT_DOUBLE_EQ(picked.longitude, page->pinLongitude());
    EXPECT_EQ(picked.street, QStringLiteral("Norodom Boulevard"));
}

TEST_F(MapLocationPickerTest, OnlyTheNewestLookupIsShownAndConfirmWaitsForIt)
{
    // The first tap's answer comes late; the second tap's at once.
    auto asked = std::make_shared<int>(0);
    // Numbers the lookups: 1 is the one made on opening, 2 the first tap, 3 the second tap. The
    // number goes into the street name, so the shown address tells which answer won. The counter
    // is shared by pointer because the handler keeps its own copy.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/geo/reverse"), [asked](const FakeRequest &r) {
        const int n = ++*asked;
        FakeResponse answer = FakeResponse::body(200, testing::streetPlace(r.queryValue(QStringLiteral("lat")).toDouble(), 104.9,
                                                                              QStringLiteral("Road %1").arg(n)));
        if (n == 2)
            answer.delayMs = 700;
        return answer;
    });
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == 1 && !page->isResolving(); }));
    auto *button = page->findChild<QPushButton *>(QStringLiteral("mapPickerConfirm"));
    QTest::mouseClick(page->mapView(), Qt::LeftButton, {}, QPoint(300, 200));
    // Checked straight after the click with no event loop in between, so the page must lock the
    // confirm button before the request is even answered.
    EXPECT_TRUE(page->isResolving());
    EXPECT_FALSE(button->isEnabled());
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_resolving_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_resolving_480x860"));
    // Back to full width before the next tap, because x = 900 would lie outside a page 480 pixels
    // wide.
    page->resize(1366, 768);
    // The first tap's request must have reached the service before the second tap, or the delay
    // would hit the wrong lookup.
    ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == 2; }));
    QTest::mouseClick(page->mapView(), Qt::LeftButton, {}, QPoint(900, 250));
    ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == 3 && !page->isResolving(); }));
    EXPECT_EQ(page->resolvedPlace()->street, QStringLiteral("Road 3"));
    testing::spinFor(1200); // the late answer of the first tap arrives and is dropped
    EXPECT_EQ(page->resolvedPlace()->street, QStringLiteral("Road 3"));
    // The dropped answer must not bring back the resolving state either, so confirming stays
    // possible.
    EXPECT_TRUE(button->isEnabled());
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_resolved_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_picker_resolved_480x860"));
}

TEST_F(MapLocationPickerTest, TheCurrentPositionButtonFollowsThePermission)
{
    // A row sets the state of the location services and the permission, then says which reaction
    // is expected: the dialog, its settings button, or the toast about disabled services.
    struct Case {
        const char *name;
        bool enabled;
        LocationPermission current;
        bool dialog;
        bool settingsButton;
        bool warning;
    };
    // Services that are off win over a granted permission and give a toast instead of a dialog. A
    // granted permission without a position gives neither of the two.
    const Case cases[] = {
        {"first refusal", true, LocationPermission::denied, true, false, false},
        {"refused for good", true, LocationPermission::deniedForever, true, true, false},
        {"services off", false, LocationPermission::whileInUse, false, false, true},
        {"granted without a position", true, LocationPermission::whileInUse, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform->enabled = c.enabled;
        platform->current = c.current;
        platform->answer = LocationPermission::denied;
        // No row has a position, so in no case may the pin leave its default.
        platform->position.reset();
        platform->settingsOpened = 0;
        // Requests add up over the rows, as the service is not cleared here. Each newly opened
        // page adds one lookup, hence the count so far plus one.
        const qsizetype lookups = reverseRequests().size() + 1;
        auto page = open();
        ASSERT_TRUE(waitUntil([&] { return reverseRequests().size() == lookups && !page->isResolving(); }));
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("mapPickerCurrentLocation")), Qt::LeftButton);
        // A fixed spin instead of a wait for the dialog, because half of the rows expect that none
        // appears.
        testing::spinFor(50);
        auto *dialog = page->findChild<QDialog *>(QStringLiteral("mapPickerPermissionDialog"));
        EXPECT_EQ(dialog != nullptr, c.dialog);
        if (dialog) {
            EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("mapPickerPermissionSkip")));
            auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("mapPickerPermissionSettings"));
            EXPECT_EQ(settings != nullptr, c.settingsButton);
            if (settings) {
                QTest::mouseClick(settings, Qt::LeftButton);
                EXPECT_EQ(platform->settingsOpened, 1);
            }
        }
        EXPECT_EQ(testing::toastTexts(page.get()).contains(t("location.picker.services_disabled")), c.warning);
        // Neither a refusal nor a missing position may start another address lookup.
        EXPECT_EQ(reverseRequests().size(), lookups);
        EXPECT_DOUBLE_EQ(page->pinLatitude(), 11.5564);
    }
}

} // namespace
} // namespace zv
