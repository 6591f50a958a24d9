/*
 * Drives the location form page and the location list page as real widgets, clicking and typing
 * through object names, while a FakeLocationRepository records what the blocs send. The two
 * fixtures build a page around that repository and hand it an opener coroutine, which plays the
 * part of the next page: the map picker for the form, the form for the list. Tests script the fake
 * and the opener's answer, act on the page, then pump the event loop until the recorded calls or
 * child widgets reach the expected state. Negative checks spin for a short while first, so that a
 * wrongly started call has time to show.
 */
#include "../../../fake_location_repository.h"
#include "../../../location_map_fixture.h"

#include "core/services/translator.h"
#include "feature/location/presentation/bloc/form/location_form_bloc.h"
#include "feature/location/presentation/bloc/list/location_list_bloc.h"
#include "feature/location/presentation/pages/location_form_page.h"
#include "feature/location/presentation/pages/location_list_page.h"
#include "feature/location/presentation/widgets/map_location_picker_page.h"
#include "feature/location/presentation/widgets/map_view.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/unsaved_input.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "support/menu_entry.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeLocationRepository;
using testing::FakeResponse;
using testing::waitUntil;

// The form side needs the map fixture because a chosen point brings up a preview map and a GPS
// press can start an address lookup; the tests script both through the inherited service and
// platform members.
struct LocationFormPageTest : testing::LocationMapFixture {
    std::shared_ptr<FakeLocationRepository> repo = std::make_shared<FakeLocationRepository>();
    // Answers for the picker, used up from the front, one per opening. Once the list is empty the
    // picker counts as cancelled.
    QList<std::optional<PickedLocation>> picks;
    int pickerOpened = 0;
    // The coordinates the form passed at each opening, in order, so a test can tell which point
    // the picker was asked to start from.
    QList<std::pair<std::optional<double>, std::optional<double>>> pickerStarts;

    // Without an argument the form is for a new location, with one it edits that record. The
    // caller owns the page, and tests that check late answers depend on being able to destroy it
    // early.
    std::unique_ptr<LocationFormPage> open(std::optional<LocationModel> location = std::nullopt)
    {
        LocationPickerOpener opener = [this](QWidget *, std::optional<double> lat,
                                             std::optional<double> lon) -> Job<std::optional<PickedLocation>> {
            // Counting and recording come before the answer, so pickerOpened also goes up for an
            // opening that ends in a cancel.
            ++pickerOpened;
            pickerStarts.append({lat, lon});
            co_return picks.isEmpty() ? std::nullopt : picks.takeFirst();
        };
        auto page = std::make_unique<LocationFormPage>(std::move(location), std::make_shared<LocationFormBloc>(repo), opener);
        page->resize(1366, 768);
        page->show();
        return page;
    }
    // Sets the text directly instead of sending key events, so neither focus nor the Enter
    // handling is involved. The field has to exist, because the lookup result is used unchecked.
    static void type(LocationFormPage &page, const char *field, const QString &text)
    {
        auto *f = page.findChild<CustomTextField *>(QLatin1String(field));
        f->setText(text);
    }
    static QString text(LocationFormPage &page, const char *field)
    {
        return page.findChild<CustomTextField *>(QLatin1String(field))->text();
    }
    // Clicks the centre of the named widget, which must already be part of the page; wait for
    // widgets that appear later before calling this.
    static void click(LocationFormPage &page, const char *name)
    {
        QTest::mouseClick(page.findChild<QWidget *>(QLatin1String(name)), Qt::LeftButton);
    }
    // Builds a picker answer. The display name and postcode are the same for every pick, so tests
    // tell picks apart by point, street, city and state.
    static PickedLocation pick(double lat, double lon, std::optional<QString> street, std::optional<QString> city,
                               std::optional<QString> state, std::optional<QString> country = std::nullopt)
    {
        PickedLocation p;
        p.latitude = lat;
        p.longitude = lon;
        p.displayName = QStringLiteral("ផ្សារធំថ្មី Central Market, Phnom Penh");
        p.street = street;
        p.city = city;
        p.state = state;
        p.country = country;
        p.postcode = QStringLiteral("12203");
        return p;
    }
};

// Three spaces in the name must count as blank, just like the untouched address line, and both
// messages have to appear after one press instead of one at a time.
TEST_F(LocationFormPageTest, BlankRequiredFieldsShowBothMessagesAndSendNothing)
{
    auto page = open();
    type(*page, "locationFormName", QStringLiteral("   "));
    click(*page, "locationFormSave");
    EXPECT_EQ(page->findChild<CustomTextField *>(QStringLiteral("locationFormName"))->errorText(), t("location.form.name_required"));
    EXPECT_EQ(page->findChild<CustomTextField *>(QStringLiteral("locationFormAddress1"))->errorText(), t("location.form.address1_required"));
    // The messages appear at once, but a create call could still be on its way; the loop runs for
    // 30 ms before the list of creates is taken as final.
    testing::spinFor(30);
    EXPECT_TRUE(repo->creates.isEmpty());
    // With no point chosen the form shows its placeholder in place of the preview map.
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("locationFormNoLocation"))->isVisible());
    testing::saveScreenshot(page.get(), QStringLiteral("location_form_placeholder_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_form_placeholder_480x860"));
}

// At 1024x700: Enter in the address line refuses a blank name and brings the name into view
// with the focus; typed input makes the page a guarded one until it is saved.
TEST_F(LocationFormPageTest, EnterRefusesABlankNameFocusesItAndTypedInputIsGuarded)
{
    auto page = open();
    page->resize(1024, 700);
    page->activateWindow();
    // A widget reports focus only while its window is active, so the focus check further down
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto *address = page->findChild<CustomTextField *>(QStringLiteral("locationFormAddress1"));
    auto *name = page->findChild<CustomTextField *>(QStringLiteral("locationFormName"));
    // The baseline: a freshly opened form must not count as having unsaved input, or the later
    // check would prove nothing.
    EXPECT_FALSE(hasUnsavedInput(page.get()));
    address->editor()->setFocus();
    // Real key events go to the inner editor here, since the guard and the Enter key are what is
    // being tested.
    QTest::keyClicks(address->editor(), QStringLiteral("St. 178"));
    EXPECT_TRUE(hasUnsavedInput(page.get()));
    QTest::keyClick(address->editor(), Qt::Key_Return);
    EXPECT_EQ(name->errorText(), t("location.form.name_required"));
    EXPECT_TRUE(name->editor()->hasFocus());
    testing::spinFor(30);
    EXPECT_TRUE(repo->creates.isEmpty());

    // The refused save left the focus in the name editor, so typing carries on there without a
    // click. Enter in this field submits as well.
    QTest::keyClicks(name->editor(), QStringLiteral("Main depot"));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return repo->creates.size() == 1; }));
    // The save is answered asynchronously, so the guard may drop a little after the create call
    // was recorded.
    EXPECT_TRUE(waitUntil([&] { return !hasUnsavedInput(page.get()); }));
}

// Covers both the trimming of the typed text and the difference between parts that are sent empty
// and parts that are left out of the request body.
TEST_F(LocationFormPageTest, ANewLocationWithoutAPointSendsEmptyAddressPartsAndReturnsTheRecord)
{
    auto page = open();
    // Stays invalid until the page closes with a record. Waiting for a valid value therefore
    // checks two things: that the page closed, and that it did not close empty-handed.
    QVariant result;
    QObject::connect(page.get(), &LocationFormPage::closed, [&](const QVariant &r) { result = r; });
    type(*page, "locationFormName", QStringLiteral("  ហាងថ្មី New Shop "));
    type(*page, "locationFormAddress1", QStringLiteral(" 45 Street 289 "));
    click(*page, "locationFormSave");
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }));
    ASSERT_EQ(repo->creates.size(), 1);
    const CreateLocationPayload &p = repo->creates.first();
    EXPECT_EQ(p.name, QStringLiteral("ហាងថ្មី New Shop"));
    EXPECT_EQ(p.addressLine1, QStringLiteral("45 Street 289"));
    // QString compares null and empty as equal, so these four lines accept either. That the key is
    // really sent is settled by the postal_code check on the JSON body below.
    EXPECT_EQ(p.city, QString());
    EXPECT_EQ(p.state, QString());
    EXPECT_EQ(p.country, QString());
    EXPECT_EQ(p.postalCode, QString());
    EXPECT_EQ(p.status, Status::active);
    EXPECT_FALSE(p.latitude);
    EXPECT_FALSE(p.addressLine2);
    // Absent optionals must vanish from the body, while empty strings must stay in it: latitude
    // has no key at all, postal_code is present with an empty string. A missing key would read as
    // undefined and fail the comparison.
    const QJsonObject body = locationBodyWithoutNulls(p.toJson());
    EXPECT_FALSE(body.contains(QStringLiteral("latitude")));
    EXPECT_EQ(body.value(QStringLiteral("postal_code")), QJsonValue(QString()));
    // The page closes with the record the repository returned, which carries the trimmed name.
    EXPECT_EQ(result.value<LocationModel>().name, QStringLiteral("ហាងថ្មី New Shop"));
    EXPECT_TRUE(testing::toastTexts(page.get()).contains(t("location.form.create_success")));
}

// There is no expectation about the page at the end, because it no longer exists. The test passes
// if the late answer is handled without reaching into the destroyed widget.
TEST_F(LocationFormPageTest, APageThatWentBeforeItsSaveAnsweredTouchesNothing)
{
    auto page = open();
    // Must be set before the save is clicked, so that the answer is kept back until release() is
    // called.
    repo->held = true;
    type(*page, "locationFormName", QStringLiteral("Kampot"));
    type(*page, "locationFormAddress1", QStringLiteral("45 Street 289"));
    click(*page, "locationFormSave");
    ASSERT_TRUE(waitUntil([&] { return repo->creates.size() == 1; }));
    // Destroys the page while its save is still in flight; the order of create recorded, page
    // gone, answer released is the whole point of the test.
    page.reset();
    repo->release();
    ASSERT_TRUE(waitUntil([&] { return repo->answered == 1; }));
    // Runs whatever the answer left in the event queue, so that a delayed access to the page would
    // happen inside this test.
    QCoreApplication::processEvents();
}

// The form has one switch for the status, on or off, so pending cannot be kept: it opens as off,
// and saving without touching the switch turns the record into inactive.
TEST_F(LocationFormPageTest, APendingLocationShowsTheSwitchOffAndSavesInactive)
{
    LocationModel pending = testing::locationModel(QStringLiteral("p1"), QStringLiteral("Kampot"));
    pending.status = Status::pending;
    auto page = open(pending);
    EXPECT_FALSE(page->findChild<QCheckBox *>(QStringLiteral("locationFormActive"))->isChecked());
    click(*page, "locationFormSave");
    ASSERT_TRUE(waitUntil([&] { return repo->updates.size() == 1; }));
    EXPECT_EQ(repo->updates.first().first, QStringLiteral("p1"));
    EXPECT_EQ(repo->updates.first().second.status, Status::inactive);
    // The point was not edited, so the update has to carry the old latitude along and not drop it.
    EXPECT_EQ(repo->updates.first().second.latitude, pending.latitude);
}

// Goes through three picker openings in a row: the first fills an empty form, the second moves the
// point but brings no street, and the third is cancelled.
TEST_F(LocationFormPageTest, PickedPlacesFillTheAddressAndMoveThePreview)
{
    // The second entry has no street on purpose of the later check: the address line the user
    // typed must survive it, while city, state and point are replaced.
    picks = {pick(11.5696, 104.921, QStringLiteral("12 St"), QStringLiteral("Phnom Penh"), QStringLiteral("Phnom Penh"),
                  QStringLiteral("Cambodia")),
             pick(13.3546, 103.8551, std::nullopt, QStringLiteral("Siem Reap"), QStringLiteral("Siem Reap"), QStringLiteral("Cambodia"))};
    auto page = open();
    type(*page, "locationFormName", QStringLiteral("Riverside"));
    click(*page, "locationFormMap");
    // The preview map is created only once there is a point, so its presence shows that the first
    // pick has been applied.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<MapView *>(QStringLiteral("locationFormPreviewMap")) != nullptr; }));
    // The city, state and country have their own fields: the first line is not a second copy of them.
    EXPECT_EQ(text(*page, "locationFormAddress1"), QStringLiteral("12 St"));
    auto *coordinates = page->findChild<QLabel *>(QStringLiteral("locationFormCoordinatesText"));
    // The form writes six decimals, so 104.921 is padded to 104.921000.
    EXPECT_EQ(coordinates->text(), QStringLiteral("11.569600, 104.921000"));
    MapView *preview = page->findChild<MapView *>(QStringLiteral("locationFormPreviewMap"));
    // The preview is for looking at: mouse events pass through it, so it cannot be dragged away
    // from the chosen point.
    EXPECT_TRUE(preview->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NEAR(preview->camera().latitude, 11.5696, 1e-9);
    EXPECT_TRUE(waitUntil([&] { return page->findChild<QLabel *>(QStringLiteral("locationFormPreviewAddress"))->isVisible(); }));
    // The "Adjust pin" chip does not cover the address caption.
    for (const int width : {1366, 1024}) {
        page->resize(width, 700);
        QCoreApplication::processEvents();
        // geometry() is relative to the parent widget, so this comparison means something only as
        // long as the caption and the chip share one parent.
        const QRect caption = page->findChild<QLabel *>(QStringLiteral("locationFormPreviewAddress"))->geometry();
        const QRect chip = page->findChild<QWidget *>(QStringLiteral("locationFormAdjustPin"))->geometry();
        EXPECT_FALSE(caption.intersects(chip)) << width << " caption " << caption.x() << "," << caption.y() << " " << caption.width() << "x" << caption.height() << " chip " << chip.x() << "," << chip.y() << " " << chip.width() << "x" << chip.height();
    }
    page->resize(1366, 768);
    QCoreApplication::processEvents();
    // Tiles arrive over the network and are counted when painted, hence the forced repaint in each
    // round. The empty check keeps 0 drawn of 0 visible from passing as a finished map.
    ASSERT_TRUE(waitUntil([&] {
        preview->repaint();
        return !preview->drawnTiles().isEmpty() && preview->drawnTiles().size() == preview->visibleTiles().size();
    }));
    testing::saveScreenshot(page.get(), QStringLiteral("location_form_mini_map_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_form_mini_map_480x860"));

    // Replaces the street from the first pick with the user's own words before the pin is
    // adjusted.
    type(*page, "locationFormAddress1", QStringLiteral("Old Market lane"));
    click(*page, "locationFormAdjustPin");
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 2; }));
    // The second opening starts at the point of the first pick, not at the default position.
    EXPECT_EQ(pickerStarts.last().first, 11.5696);
    EXPECT_EQ(text(*page, "locationFormAddress1"), QStringLiteral("Old Market lane"));
    // The same preview widget is moved to the new point; the pointer taken after the first pick is
    // still in use here.
    EXPECT_NEAR(preview->camera().latitude, 13.3546, 1e-9);
    EXPECT_DOUBLE_EQ(preview->camera().zoom, 15);

    click(*page, "locationFormSave");
    ASSERT_TRUE(waitUntil([&] { return repo->creates.size() == 1; }));
    const CreateLocationPayload &p = repo->creates.first();
    // City, country, postcode and point come from the second pick while the address line is the
    // typed one, so the payload mixes both sources.
    EXPECT_EQ(p.city, QStringLiteral("Siem Reap"));
    EXPECT_EQ(p.country, QStringLiteral("Cambodia"));
    EXPECT_EQ(p.postalCode, QStringLiteral("12203"));
    EXPECT_EQ(p.latitude, 13.3546);
    EXPECT_EQ(p.addressLine1, QStringLiteral("Old Market lane"));

    // A cancelled picker changes nothing.
    click(*page, "locationFormAdjust");
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 3; }));
    // The list of picks is used up, so the third opening answered with nothing and the camera has
    // to stay at 13.3546.
    EXPECT_NEAR(preview->camera().latitude, 13.3546, 1e-9);
}

// Walks the GPS button through its outcomes on one page: no position, a position whose address
// lookup fails, and two kinds of refused permission.
TEST_F(LocationFormPageTest, TheDevicePositionFollowsThePermissionAndAFailedLookupKeepsOnlyThePoint)
{
    // The device yields no position, so the press must end in the failure toast. The progress
    // toast shown before it is still expected to be there.
    platform->position.reset();
    auto page = open();
    click(*page, "locationFormGps");
    ASSERT_TRUE(waitUntil([&] { return testing::toastTexts(page.get()).contains(t("location.form.gps_failed")); }));
    EXPECT_TRUE(testing::toastTexts(page.get()).contains(t("location.form.gps_getting")));

    // The address lookup now answers with a server error, while the position itself is available.
    service.on(QStringLiteral("GET"), QStringLiteral("/geo/reverse"), FakeResponse::failure(500, QStringLiteral("down")));
    platform->position = GeoPosition{11.5446, 104.9179};
    type(*page, "locationFormAddress1", QStringLiteral("Street 155"));
    click(*page, "locationFormGps");
    // The label does not exist before there is a point, so it is looked up again in each round and
    // checked for null before its text is read.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel *>(QStringLiteral("locationFormCoordinatesText")) &&
                                       page->findChild<QLabel *>(QStringLiteral("locationFormCoordinatesText"))->text()
                                           == QStringLiteral("11.544600, 104.917900"); }));
    // A failed lookup leaves no address to caption the map with, and it must not wipe the line the
    // user typed.
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("locationFormPreviewAddress"))->isVisible());
    EXPECT_EQ(text(*page, "locationFormAddress1"), QStringLiteral("Street 155"));

    // Pairs the permission the platform reports with whether the dialog offers a way to the system
    // settings. A plain refusal offers just Not now; a permanent one adds the settings button.
    struct Case {
        LocationPermission current;
        bool settingsButton;
    };
    for (const Case c : {Case{LocationPermission::denied, false}, Case{LocationPermission::deniedForever, true}}) {
        platform->current = c.current;
        platform->answer = LocationPermission::denied;
        // Reset in every round, since the counter is compared with exactly 0 or 1 below.
        platform->settingsOpened = 0;
        click(*page, "locationFormGps");
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("locationFormPermissionDialog")) != nullptr; }));
        auto *dialog = page->findChild<QDialog *>(QStringLiteral("locationFormPermissionDialog"));
        EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("locationFormPermissionNotNow")));
        auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("locationFormPermissionSettings"));
        EXPECT_EQ(settings != nullptr, c.settingsButton);
        QTest::mouseClick(settings ? settings : dialog->findChild<QPushButton *>(QStringLiteral("locationFormPermissionNotNow")), Qt::LeftButton);
        EXPECT_EQ(platform->settingsOpened, c.settingsButton ? 1 : 0);
        // The old dialog must be gone before the next round, or findChild would return it in place
        // of the new one.
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("locationFormPermissionDialog")) == nullptr; }));
    }
}

// The leading colons pick GoogleTest's own namespace, as plain testing:: is used here for the
// project's helpers. The list shows no map, so loading the translations is the only setup.
struct LocationListPageTest : ::testing::Test {
    void SetUp() override { Translator::instance().load(); }
    std::shared_ptr<FakeLocationRepository> repo = std::make_shared<FakeLocationRepository>();
    // Filled by the page's choose callback, so an empty list means that no location was handed
    // back to the caller.
    QList<LocationModel> chosen;
    int formsOpened = 0;
    QList<std::optional<LocationModel>> formLocations;
    // What the form returns when it closes. Empty stands for leaving the form without saving.
    std::optional<LocationModel> formResult;

    std::unique_ptr<LocationListPage> open()
    {
        // Reads formResult at the moment of each call, so a test can change the answer while the
        // page is open.
        LocationFormOpener opener = [this](QWidget *, std::optional<LocationModel> location) -> Job<std::optional<LocationModel>> {
            ++formsOpened;
            formLocations.append(std::move(location));
            co_return formResult;
        };
        auto page = std::make_unique<LocationListPage>([this](const LocationModel &l) { chosen.append(l); },
                                                       std::make_shared<LocationListBloc>(repo), opener);
        page->resize(1366, 768);
        page->show();
        return page;
    }
    // Skips hidden cards, because findChildren returns children whether or not they are shown.
    // Call it again after the list may have changed instead of keeping the pointers.
    static QList<QWidget *> cards(LocationListPage &page)
    {
        QList<QWidget *> out;
        for (QWidget *w : page.findChildren<QWidget *>(QStringLiteral("locationCard")))
            if (w->isVisible())
                out.append(w);
        return out;
    }
};

// The three records differ on purpose: the first is complete, the second is pending with the city
// already in its address line, the third has lost its latitude.
TEST_F(LocationListPageTest, CardsShowTheLocationAndATapChoosesIt)
{
    repo->onList = [](const LocationQuery &) {
        QList<LocationModel> list = testing::locationPage(0, 3);
        list[1].status = Status::pending;
        list[1].addressLine1 = QStringLiteral("Street 96, Phnom Penh, Phnom Penh Cambodia");
        list[1].city = QStringLiteral("Phnom Penh");
        list[2].latitude.reset();
        return list;
    };
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return cards(*page).size() == 3; }));
    QList<QWidget *> shown = cards(*page);
    EXPECT_TRUE(shown[0]->findChild<QLabel *>(QStringLiteral("locationCardActive")));
    EXPECT_FALSE(shown[1]->findChild<QLabel *>(QStringLiteral("locationCardActive")));
    // Cards write four decimals, unlike the six on the form.
    EXPECT_EQ(shown[0]->findChild<QLabel *>(QStringLiteral("locationCardCoordinates"))->text(), QStringLiteral("11.5706, 104.9301"));
    // Removing the latitude alone is enough to drop the coordinates label; half a point is not
    // shown.
    EXPECT_FALSE(shown[2]->findChild<QLabel *>(QStringLiteral("locationCardCoordinates")));
    // Here the city is not part of the address line, so the card appends it.
    EXPECT_EQ(shown[0]->findChild<QLabel *>(QStringLiteral("locationCardAddress"))->text(), QStringLiteral("12 Preah Sisowath Quay, Phnom Penh"));
    // A line saved with the city in it does not get the city a second time.
    EXPECT_EQ(shown[1]->findChild<QLabel *>(QStringLiteral("locationCardAddress"))->text(),
              QStringLiteral("Street 96, Phnom Penh, Phnom Penh Cambodia"));
    testing::saveScreenshot(page.get(), QStringLiteral("location_list_cards_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_list_cards_480x860"));
    // The card was looked up before the page was narrowed, so the same widgets have to survive the
    // resize. The click lands 20 pixels in from the corner.
    QTest::mouseClick(shown[1], Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().id, QStringLiteral("l1"));
    // A tap on the card itself chooses the location and must not open the form.
    EXPECT_EQ(formsOpened, 0);
    auto *refresher = page->findChild<EasyRefresher *>(QStringLiteral("locationListRefresher"));
    // The three records are the whole list, so the footer has to report that nothing more can be
    // loaded.
    EXPECT_EQ(refresher->phases().footerPhase(), RefreshFooterPhase::noMore);
}

// No list handler is set on the fake, and its answer leads to the empty state with its own add
// button.
TEST_F(LocationListPageTest, AnEmptyFirstPageShowsTheEmptyStateAndANewLocationIsChosen)
{
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton *>(QStringLiteral("locationListEmptyAdd")) != nullptr; }));
    testing::saveScreenshot(page.get(), QStringLiteral("location_list_empty_1366x768"));
    page->resize(480, 860);
    testing::saveScreenshot(page.get(), QStringLiteral("location_list_empty_480x860"));
    // formResult is still empty, so this first visit to the form ends without saving and nothing
    // may be chosen.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("locationListEmptyAdd")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return formsOpened == 1; }));
    EXPECT_TRUE(chosen.isEmpty());
    // Set between the two presses: the same page now gets a saved record from its opener and
    // passes it straight on as the choice.
    formResult = testing::locationModel(QStringLiteral("n1"), QStringLiteral("New"));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("locationListAdd")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen.first().id, QStringLiteral("n1"));
    // The new record is chosen directly, without fetching the list again.
    EXPECT_EQ(repo->queries.size(), 1);
}

// Edits the second card twice, first leaving the form without saving and then with a saved record,
// and compares the number of list queries.
TEST_F(LocationListPageTest, EditOpensTheLocationsFormAndTheListShowsWhatWasSaved)
{
    repo->onList = [](const LocationQuery &) { return testing::locationPage(0, 2); };
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return cards(*page).size() == 2; }));
    // Looks the card up anew on each call, since a reread may replace the card widgets. The entry
    // is found by its data and not by its translated text.
    const auto triggerEdit = [&] {
        auto *menuButton = cards(*page)[1]->findChild<QToolButton *>(QStringLiteral("locationCardMenu"));
        for (QAction *a : menuButton->menu()->actions())
            if (a->data() == QStringLiteral("edit"))
                a->trigger();
    };
    triggerEdit();
    ASSERT_TRUE(waitUntil([&] { return formsOpened == 1; }));
    ASSERT_TRUE(formLocations.first().has_value());
    EXPECT_EQ(formLocations.first()->id, QStringLiteral("l1"));
    EXPECT_TRUE(chosen.isEmpty());
    testing::spinFor(30);
    EXPECT_EQ(repo->queries.size(), 1); // left without saving: nothing to reread

    formResult = testing::locationModel(QStringLiteral("l1"), QStringLiteral("Renamed"));
    triggerEdit();
    ASSERT_TRUE(waitUntil([&] { return repo->queries.size() == 2; }));
    // The reread starts again at the first page and does not continue from where the list stood.
    EXPECT_EQ(repo->queries.last().page, 1);
    // Unlike adding, editing does not choose the location, even when it was saved.
    EXPECT_TRUE(chosen.isEmpty());
}

// The list counterpart of the form's late answer test: the page is destroyed while its first query
// is held back, and the answer comes afterwards.
TEST_F(LocationListPageTest, APageThatWentBeforeItsListAnsweredTouchesNothing)
{
    repo->held = true;
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return repo->queries.size() == 1; }));
    page.reset();
    repo->release();
    ASSERT_TRUE(waitUntil([&] { return repo->answered == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(LocationListPageTest, SubmittingTheSearchFetchesTheTrimmedWordAndTypingDoesNot)
{
    auto page = open();
    // Wait for the query made on opening, so that the counts below start from a known 1.
    ASSERT_TRUE(waitUntil([&] { return repo->queries.size() == 1; }));
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("locationListSearch"));
    // The spaces around the word are there to be trimmed: the query must carry Wat alone.
    QTest::keyClicks(box, QStringLiteral(" Wat "));
    testing::spinFor(30);
    EXPECT_EQ(repo->queries.size(), 1);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return repo->queries.size() == 2; }));
    EXPECT_EQ(repo->queries.last().search, QStringLiteral("Wat"));
    EXPECT_EQ(repo->queries.last().page, 1);
    // The last query item is the country restriction, so it has to stay in place when a search
    // word is added.
    EXPECT_EQ(repo->queries.last().toQueryItems().last(), (std::pair<QString, QString>{QStringLiteral("country"), QStringLiteral("Cambodia")}));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("locationListSearchClear")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repo->queries.size() == 3; }));
    // Clearing fetches at once and sends no search word at all; an optional holding an empty
    // string would fail this check.
    EXPECT_FALSE(repo->queries.last().search);
}

// Runs four deletions through the same helper: one cancelled, one that succeeds, and two that fail
// in the same way.
TEST_F(LocationListPageTest, DeletingAfterConfirmationRemovesTheCardAndRepeatedFailuresToastOnce)
{
    repo->onList = [](const LocationQuery &) { return testing::locationPage(0, 2); };
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return cards(*page).size() == 2; }));
    // Opens the first card's menu, presses delete and answers the dialog. It returns after the
    // dialog has gone, so the next call cannot pick up the old one.
    auto deleteFirst = [&](bool confirm) {
        QWidget *card = cards(*page).first();
        auto *menuButton = card->findChild<QToolButton *>(QStringLiteral("locationCardMenu"));
        for (QAction *a : menuButton->menu()->actions()) {
            // Delete reads in the error colour, Edit in the menu's own.
            EXPECT_EQ(testing::menuEntryInk(a), a->data() == QStringLiteral("delete") ? AppTheme::current().scheme().error : QColor());
            if (a->data() == QStringLiteral("delete"))
                testing::pressMenuEntry(a);
        }
        EXPECT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("locationDeleteDialog")) != nullptr; }));
        auto *dialog = page->findChild<QDialog *>(QStringLiteral("locationDeleteDialog"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(confirm ? "locationDeleteConfirm" : "locationDeleteCancel")),
                          Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("locationDeleteDialog")) == nullptr; }));
    };
    deleteFirst(false);
    EXPECT_TRUE(repo->deletes.isEmpty());
    deleteFirst(true);
    ASSERT_TRUE(waitUntil([&] { return cards(*page).size() == 1; }));
    // The cancelled round left no trace, so l0 is the single recorded deletion.
    EXPECT_EQ(repo->deletes, QStringList{QStringLiteral("l0")});

    // From here on the deletions of the remaining card fail with the same message each time.
    repo->onDelete = [](const QString &) { throw testing::locationServerFailure(QStringLiteral("in use")); };
    deleteFirst(true);
    ASSERT_TRUE(waitUntil([&] { return testing::toastTexts(page.get()).size() == 1; }));
    deleteFirst(true);
    // One success and two failures make three, so the fake records a call even when its handler
    // throws.
    ASSERT_TRUE(waitUntil([&] { return repo->deletes.size() == 3; }));
    // The second failure has been recorded but its toast might still come; the short spin gives it
    // time to appear before the count is checked.
    testing::spinFor(50);
    EXPECT_EQ(testing::toastTexts(page.get()).size(), 1);
    // A failed deletion must leave the card in the list.
    EXPECT_EQ(cards(*page).size(), 1);
}

} // namespace
} // namespace zv
