/*
 * Drives the store settings page through its widgets, found by object name, against a fake service
 * that is scripted per method and path. A typical test signs in, opens the page, waits for the
 * form, edits or clicks, saves, and then checks the request that was sent, the cubit's state and
 * what the page shows. Answers have to be scripted before the action that asks for them, since
 * requests are answered while the event loop runs. For the same reason results are awaited with a
 * condition rather than read at once. Preferences and the translator are shared instances that
 * outlive a page.
 */
#include "core/storage/preferences.h"
#include "shared/widgets/permission_guard.h"
#include "feature/store/data/services/pos_terminal_settings.h"
#include "feature/store/presentation/pages/store_settings_page.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/store/presentation/widgets/bakong_accounts_card.h"
#include "feature/store/presentation/widgets/telegram_nav_tile.h"
#include "shared/widgets/custom_buttons.h"
#include "../../store_page_fixture.h"
#include "support/readability.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::storeJson;

// Adds the save steps to the store page fixture; the store under test has the id s1 in every path
// used here.
class StoreSettingsPageTest : public testing::StorePageFixture {
protected:
    // The count runs over the whole test, so a refused save still adds one to it.
    int patches() const { return service.countOf(QStringLiteral("PATCH"), QStringLiteral("stores/s1")); }
    void save() { QTest::mouseClick(find<QPushButton>("storeSaveButton"), Qt::LeftButton); }
    // Waits for the save numbered count to finish, not for it to succeed: StoreError ends the wait
    // as well as StoreLoaded. After one failed save the next is awaited with saved(2), because
    // saved(1) is already true.
    bool saved(int count)
    {
        // Both halves are needed. The state alone could be read before the click has led to a
        // request, and the count alone is reached while the answer is still on its way.
        return testing::waitUntil([&] {
            return patches() >= count && !std::holds_alternative<StoreUpdating>(page->storeCubit()->state());
        });
    }
};

TEST_F(StoreSettingsPageTest, ABlankNameIsRefusedAndNothingIsSent)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    EXPECT_EQ(fieldText("storeNameField"), QStringLiteral("Psar Thmei Corner"));
    // Three spaces, not an empty text, so the check has to look at the trimmed name.
    type("storeNameField", QStringLiteral("   "));
    // Saved from the foot of the page: the refused name comes into view with the focus.
    QApplication::setActiveWindow(page->window());
    // The focus goes to the inner editor, not to the CustomTextField around it, so focus and
    // visibility are asked of the editor.
    QWidget *name = find<CustomTextField>("storeNameField")->editor();
    // Only the scroll areas that contain the name are moved, each to its very end, which takes the
    // field out of view before the save.
    for (QScrollArea *area : page->findChildren<QScrollArea *>())
        if (area->widget() && area->widget()->isAncestorOf(name))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    save();
    // A request that was wrongly sent needs some turns of the event loop to arrive; without this
    // pause the count of zero below would prove little.
    testing::spinFor(50);
    EXPECT_EQ(find<CustomTextField>("storeNameField")->errorText(), t("common.required"));
    EXPECT_TRUE(name->hasFocus());
    // The visible region is what is left after the parents have clipped the widget, so it is empty
    // while the field is scrolled away.
    EXPECT_FALSE(name->visibleRegion().isEmpty()) << "the refused name was left out of view";
    EXPECT_EQ(patches(), 0);
}

TEST_F(StoreSettingsPageTest, SaveWritesThePointOfSaleValuesFirstAndClearsAnEmptiedField)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    // The point of sale card is busy until its own values are read; the save has to come after
    // that for them to be written.
    ASSERT_TRUE(testing::waitUntil([&] { return !find<QWidget>("storePosBusy")->isVisible(); }));
    // Opening the page must not store the default. This makes the 10 found further down a result
    // of the save.
    EXPECT_FALSE(Preferences::shared().contains(QStringLiteral("pos_idle_timeout_minutes")));
    // The service answers as it would for a store without a description: the key is absent, not
    // empty.
    QJsonObject answer = storeJson();
    answer.remove(QStringLiteral("description"));
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(answer));
    // Blank text in an optional field means "clear it", unlike in the name, where it is refused.
    type("storeDescriptionField", QStringLiteral("  "));
    type("storeNameField", QStringLiteral(" Corner Two "));
    save();
    ASSERT_TRUE(saved(1));
    const QJsonObject body = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("stores/s1")).last().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("Corner Two"));
    // Compares with an empty string value on purpose: a key left out of the body reads as
    // undefined and would not be equal, so this proves that the clearing is really sent.
    EXPECT_EQ(body.value(QStringLiteral("description")), QJsonValue(QString()));
    // No picture was chosen, so the body is plain JSON and does not mention the logo.
    EXPECT_FALSE(body.contains(QStringLiteral("logo")));
    // Nobody touched the timeout, so 10 is the default written by the save. It is read without a
    // further wait, so it has to be stored by the time the PATCH is done.
    EXPECT_EQ(Preferences::shared().integer(QStringLiteral("pos_idle_timeout_minutes")), 10);
    EXPECT_TRUE(Preferences::shared().contains(QStringLiteral("pos_terminal_id")));
}

// Covers two saves on one open page: the first is answered with a 500, the second goes through and
// must carry the same name and banner without their being entered again.
TEST_F(StoreSettingsPageTest, AFailedSaveKeepsWhatWasTypedAndChosenForTheNextTry)
{
    signIn();
    // The picker returns this path when the page asks for a picture. At 2400 wide the source is
    // larger than the 1920 expected in the upload.
    picker->path = writeJpeg(QStringLiteral("banner-source.jpg"), {2400, 1200});
    open();
    ASSERT_TRUE(formShown());
    // Attached before the first save so that its failure message is not missed.
    testing::ToastRecorder toasts(page);
    QTest::mouseClick(find<QWidget>("storeBannerFrame"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return find<QWidget>("storeBannerFrame")->property("showsChosen").toBool(); }));
    // One entry means the picker was asked once, and 85 is the quality the page asked it for.
    EXPECT_EQ(picker->qualities, QList<int>{85});
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::failure(500, QStringLiteral("Storage is down")));
    type("storeNameField", QStringLiteral("Corner Two"));
    save();
    // Waits for the error state itself, since saved(1) would not tell a failure from a success.
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreError>(page->storeCubit()->state()); }));
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(fieldText("storeNameField"), QStringLiteral("Corner Two"));
    EXPECT_TRUE(find<QWidget>("storeBannerFrame")->property("showsChosen").toBool());
    // The full error view belongs to a failed load. After a failed save the form has to stay, or
    // the typed input would be lost from sight.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("storeSettingsErrorView")));

    // The second answer names a new banner address, so the frame can be seen to move from the
    // chosen picture to the stored one.
    QJsonObject answer = storeJson();
    answer.insert(QStringLiteral("name"), QStringLiteral("Corner Two"));
    answer.insert(QStringLiteral("banner_url"), QString(service.origin() + QStringLiteral("/media/b-2.jpg")));
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(answer));
    save();
    // Two, because the refused PATCH has been counted already.
    ASSERT_TRUE(saved(2));
    const testing::FakeRequest second = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("stores/s1")).last();
    // With a picture in it the request is multipart, so the fields are read from its parts instead
    // of from a JSON body.
    QStringList parts;
    for (const auto &part : second.parts)
        parts.append(part.name);
    EXPECT_TRUE(parts.contains(QStringLiteral("banner")));
    EXPECT_FALSE(parts.contains(QStringLiteral("logo")));
    // Relies on the order of the parts: the name comes first and the picture last.
    EXPECT_EQ(QString::fromUtf8(second.parts.first().data), QStringLiteral("Corner Two"));
    // The upload was made smaller before it left.
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(second.parts.last().data));
    // The 2400 pixel source has to arrive 1920 wide.
    EXPECT_EQ(sent.width(), 1920);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("store.update_success")); }));
    QWidget *frame = find<QWidget>("storeBannerFrame");
    // A successful save drops the local choice; otherwise the next save would upload the same
    // banner again.
    EXPECT_FALSE(frame->property("showsChosen").toBool());
    EXPECT_EQ(frame->property("shownUrl").toString(), answer.value(QStringLiteral("banner_url")).toString());
}

// The logo circle and its camera badge choose the logo (at most 1024 wide); the rest of the
// header chooses the banner.
TEST_F(StoreSettingsPageTest, TheLogoCircleChoosesTheLogoAndTheHeaderTheBanner)
{
    signIn();
    picker->path = writeJpeg(QStringLiteral("logo-source.jpg"), {2400, 2400});
    open();
    ASSERT_TRUE(formShown());
    auto *logo = find<QWidget>("storeLogo");
    auto *banner = find<QWidget>("storeHeaderBanner");
    ASSERT_TRUE(testing::waitUntil([&] { return logo->isVisible(); }));
    // The point is given in the logo's own coordinates and lies inside the picture.
    QTest::mouseClick(logo, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(testing::waitUntil([&] { return logo->property("showsChosen").toBool(); }));
    // The logo lies on the header, so a click that also reached the header would have chosen a
    // banner too.
    EXPECT_FALSE(banner->property("showsChosen").toBool());
    // The badge's corner beyond the picture, on the ring.
    QTest::mouseClick(find<QWidget>("storeLogoRing"), Qt::LeftButton, {}, QPoint(85, 85));
    // The logo already shows a chosen picture, so its property cannot tell a second pick from the
    // first. The number of times the picker was asked can.
    ASSERT_TRUE(testing::waitUntil([&] { return picker->qualities.size() == 2; }));
    // Gives a wrongly started banner choice time to show before it is ruled out.
    testing::spinFor(50);
    EXPECT_FALSE(banner->property("showsChosen").toBool());

    QJsonObject answer = storeJson();
    answer.insert(QStringLiteral("logo"), QString(service.origin() + QStringLiteral("/media/l-2.jpg")));
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(answer));
    save();
    ASSERT_TRUE(saved(1));
    const testing::FakeRequest sent = service.requestsTo(QStringLiteral("PATCH"), QStringLiteral("stores/s1")).last();
    QStringList parts;
    for (const auto &part : sent.parts)
        parts.append(part.name);
    EXPECT_TRUE(parts.contains(QStringLiteral("logo")));
    EXPECT_FALSE(parts.contains(QStringLiteral("banner")));
    QImage image;
    ASSERT_TRUE(image.loadFromData(sent.parts.last().data));
    // The same 2400 pixel width that a banner brings down to 1920 ends at 1024 for a logo.
    EXPECT_EQ(image.width(), 1024);
    // The stored logo has to replace the chosen one before the header is clicked, so that the two
    // choices do not mix.
    ASSERT_TRUE(testing::waitUntil([&] { return logo->property("shownUrl").toString() == answer.value(QStringLiteral("logo")).toString(); }));

    QWidget *header = find<QWidget>("storeBrandingHeader");
    // Beside the logo, below the bar that holds the back arrow.
    const QPoint beside(header->width() / 5, header->height() * 2 / 3);
    // QTest sends the click to the widget it is given, so the one a user would hit is looked up
    // first. The point is then mapped into that child; with no child there, the header takes it
    // unchanged.
    QWidget *hit = header->childAt(beside);
    QTest::mouseClick(hit ? hit : header, Qt::LeftButton, {}, hit ? hit->mapFrom(header, beside) : beside);
    ASSERT_TRUE(testing::waitUntil([&] { return banner->property("showsChosen").toBool(); }));
}

// The banner card's frame keeps 16:9 at its widest, where the row is wider than the frame.
TEST_F(StoreSettingsPageTest, TheBannerFrameIsSixteenByNineAtEveryDeskSize)
{
    signIn();
    // Starts at the smallest of the three sizes; the loop then resizes the host while the same
    // page stays open.
    open({{QStringLiteral("store"), QStringLiteral("update")}}, {1024, 700});
    ASSERT_TRUE(formShown());
    QWidget *frame = find<QWidget>("storeBannerFrame");
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768), QSize(1920, 1080)}) {
        host->resize(size);
        // The width must be above zero, or a frame not laid out yet would pass as 0 by 0. One
        // pixel of slack covers the whole-number division: a width of 500 gives 281, where the
        // exact height is 281.25.
        ASSERT_TRUE(testing::waitUntil([&] { return frame->width() > 0 && std::abs(frame->height() - frame->width() * 9 / 16) <= 1; }))
            << size.width() << ": " << frame->width() << "x" << frame->height();
    }
}

TEST_F(StoreSettingsPageTest, EscLeavesThePageAsTheBackArrowDoes)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    // Shortcuts are matched against the active window, so the key is sent only once the host is
    // active.
    QApplication::setActiveWindow(host);
    ASSERT_TRUE(testing::waitUntil([&] { return QApplication::activeWindow() == host; }));
    // Leaving may delete the page. The QPointer then turns null, while the plain page pointer
    // would still hold the old address.
    QPointer<QWidget> shown(page);
    QTest::keyClick(host, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return !shown || navigator->currentPage() != shown; }));
    // Exactly one page was taken off: the one below is still there.
    EXPECT_EQ(navigator->depth(), 1);
}

// A name typed and not saved holds the page: Esc asks first. Once saved, Esc leaves at once.
TEST_F(StoreSettingsPageTest, TypedInputAsksBeforeEscLeavesUntilItIsSaved)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(storeJson()));
    QApplication::setActiveWindow(host);
    QWidget *name = find<CustomTextField>("storeNameField")->editor();
    // Real key events are sent to the focused editor here, as the guard is about input made by the
    // user.
    name->setFocus();
    ASSERT_TRUE(testing::waitUntil([&] { return name->hasFocus(); }));
    QTest::keyClicks(name, QStringLiteral(" Two"));
    QPointer<QWidget> shown(page);
    // Looks the dialog up on each call and counts it only while visible, since a closed dialog may
    // still exist as a hidden child. Once the page is gone the answer is null, so it can be asked
    // after leaving too.
    auto asking = [&]() -> QDialog * {
        auto *question = shown ? shown->findChild<QDialog *>(QStringLiteral("discardInputDialog")) : nullptr;
        return question && question->isVisible() ? question : nullptr;
    };
    // Sent to the field being typed in, so Esc has to work from inside an editor as well.
    QTest::keyClick(name, Qt::Key_Escape);
    QDialog *question = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait for the click
    // below.
    ASSERT_TRUE(testing::waitUntil([&] { return (question = asking()) != nullptr; }));
    EXPECT_EQ(navigator->currentPage(), shown.data());
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardInputKeep")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !asking(); }));
    save();
    ASSERT_TRUE(saved(1));
    // saved(1) also accepts an error, after which the input would still be unsaved; only
    // StoreLoaded makes the next Esc free to leave.
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreLoaded>(page->storeCubit()->state()); }));
    // The dialog was a window of its own, so the host is made active again before the key is sent.
    QApplication::setActiveWindow(host);
    QTest::keyClick(host, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return !shown || navigator->currentPage() != shown; }));
    EXPECT_FALSE(asking());
}

// The printer, currency and subscription rows sit on the card, not on a button's amber: their
// icons and texts are legible.
TEST_F(StoreSettingsPageTest, ThePointOfSaleRowsAreLegible)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    for (const char *name : {"storePrinterRow", "storeCurrencyRow", "storeSubscriptionTile"}) {
        auto *row = find<QWidget>(name);
        ASSERT_TRUE(row) << name;
        // Climbs from the row to the nearest scroll area and brings the row into view, so that it
        // is painted inside the page when its colours are measured.
        for (QWidget *w = row; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(row);
                break;
            }
        testing::spinFor(20);
        const QList<testing::ReadabilityFinding> hard = testing::lowContrastTexts(page, row);
        EXPECT_TRUE(hard.isEmpty()) << name;
        // Takes the first label that carries a picture as the row's icon; labels with text only
        // have a null pixmap.
        QLabel *icon = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>())
            if (!label->pixmap().isNull() && !icon)
                icon = label;
        ASSERT_TRUE(icon) << name;
        // The icon's rectangle is moved into page coordinates, because the page is what gets
        // measured.
        const QRect area(icon->mapTo(page, QPoint()), icon->size());
        const testing::ReadabilityFinding painted = testing::paintedContrast(page, area, QString::fromLatin1(name));
        EXPECT_GE(painted.ratio, 4.5) << ::testing::PrintToString(painted);
    }
}

// The thumbnail shows the label design the designer saved, not the sample's QR code after the
// design was changed to EAN-13.
TEST_F(StoreSettingsPageTest, TheLabelPreviewShowsTheSavedDesign)
{
    signIn();
    // Finds the label again on each call, as a second open() brings another page. A missing label
    // gives a null image, which the assertions catch.
    const auto preview = [this] {
        auto *picture = find<QLabel>("storeLabelPreviewPicture");
        return picture ? picture->pixmap().toImage() : QImage();
    };
    open();
    ASSERT_TRUE(formShown());
    const QImage sample = preview();
    ASSERT_FALSE(sample.isNull());

    // Differs from the fixed sample in the barcode type alone, so that is the only reason for the
    // two pictures to differ.
    ProductLabelConfig design = storeSettingsPreviewConfig();
    design.barcodeType = BarcodeLabelType::ean13;
    EXPECT_EQ(storeSettingsPreviewConfig(Preferences::shared()), storeSettingsPreviewConfig()) << "nothing saved yet";
    // Stored as JSON text under the cubit's own key, the same place the page's preview reads from.
    Preferences::shared().setValue(ProductLabelCubit::configKey, QString::fromUtf8(design.toJson().toJsonText()));
    EXPECT_EQ(storeSettingsPreviewConfig(Preferences::shared()), design);
    // Opened anew so that the preview is drawn from the design just stored.
    open();
    ASSERT_TRUE(formShown());
    const QImage saved = preview();
    ASSERT_FALSE(saved.isNull());
    EXPECT_NE(saved, sample) << "the EAN-13 design draws another label than the QR sample";

    // Text that cannot be parsed counts as nothing saved: the fixed sample is used again.
    Preferences::shared().setValue(ProductLabelCubit::configKey, QStringLiteral("{not json"));
    EXPECT_EQ(storeSettingsPreviewConfig(Preferences::shared()), storeSettingsPreviewConfig());
}

// Opened in Khmer, every text of the page is Khmer: only the store's own name and the Bakong
// card and Telegram tile, whose texts are fixed English, stay Latin.
TEST_F(StoreSettingsPageTest, InKhmerThePageShowsNoEnglishOfItsOwn)
{
    // Set before the page is opened, so its texts are in Khmer from the start.
    Translator::instance().setLanguage(QStringLiteral("km"));
    // The translator is shared by all tests in the process. A destructor puts English back even
    // when an ASSERT returns early.
    struct English {
        ~English() { Translator::instance().setLanguage(QStringLiteral("en")); }
    } back;
    signIn();
    open();
    ASSERT_TRUE(formShown());
    // Walks up from the widget to the page, so a label deep inside one of the exempt cards is
    // exempt too.
    const auto fixedEnglish = [&](const QWidget *w) {
        for (; w && w != page; w = w->parentWidget())
            if (qobject_cast<const BakongAccountsCard *>(w) || qobject_cast<const TelegramNavTile *>(w)
                || w->objectName() == u"storeHeaderName")
                return true;
        return false;
    };
    // Two Latin letters in a row count as English: "QR" is reported, while a single letter or a
    // currency sign is not.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QStringList english;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // Asks for visibility relative to the page, so parts hidden on purpose are skipped even if
        // they still hold a text.
        if (!w->isVisibleTo(page) || fixedEnglish(w))
            continue;
        // Stays empty for widgets that are neither label nor button, and an empty text never
        // matches.
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        if (text.contains(latinWord))
            english.append(testing::describe(w));
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(u'|').toStdString();
    // The group titles are the console's own texts, looked up in Khmer.
    QStringList titles;
    for (QWidget *group : page->findChildren<QWidget *>(QStringLiteral("storeSettingsGroup")))
        titles.append(group->property("title").toString());
    EXPECT_TRUE(titles.contains(t("store.pos_section")));
    EXPECT_TRUE(titles.contains(t("store.bakong_section")));
    // Without this the two checks above would also pass if t() returned English, as both sides
    // would then be the same text.
    EXPECT_NE(t("store.pos_section"), QStringLiteral("POS & Checkout"));
}

TEST_F(StoreSettingsPageTest, TheHeaderChipKeepsTheSavedStatusUntilASave)
{
    signIn();
    open();
    ASSERT_TRUE(formShown());
    auto chipStatus = [&] { return find<QLabel>("storeStatusChip")->property("status").toString(); };
    EXPECT_EQ(chipStatus(), QStringLiteral("active"));
    // Changes the form only; the chip shows the stored status and has to wait for the answer.
    find<QCheckBox>("storeStatusSwitch")->setChecked(false);
    EXPECT_EQ(chipStatus(), QStringLiteral("active"));
    QJsonObject answer = storeJson();
    answer.insert(QStringLiteral("status"), QStringLiteral("inactive"));
    service.on(QStringLiteral("PATCH"), QStringLiteral("stores/s1"), FakeResponse::ok(answer));
    save();
    ASSERT_TRUE(saved(1));
    // Reads the very last request of all, so the save may not be followed by another one, such as
    // a reload.
    EXPECT_EQ(service.requests().last().jsonObject().value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
    ASSERT_TRUE(testing::waitUntil([&] { return chipStatus() == QStringLiteral("inactive"); }));
}

TEST_F(StoreSettingsPageTest, WithoutTheUpdatePermissionThereIsNoSaveButton)
{
    signIn();
    // Only "view" is granted: the guard hides the button, while the fields can still be read.
    open({{QStringLiteral("store"), QStringLiteral("view")}});
    ASSERT_TRUE(formShown());
    EXPECT_FALSE(find<PermissionGuard>("storeSaveGuard")->isVisible());
    EXPECT_TRUE(find<QWidget>("storeNameField")->isVisible());
}

TEST_F(StoreSettingsPageTest, NoStoreIdShowsItsMessageWhileTheAccountsStillLoad)
{
    // Signs in without a store id. The Bakong accounts are fetched on a path without that id, so
    // their request still goes out.
    signIn(nullptr);
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts")) == 1; }));
    auto *error = find<QWidget>("storeSettingsErrorView");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->property("message").toString(), t("store.no_store"));
    // There is no retry here, in contrast to a failed load: trying again would still find no id.
    EXPECT_FALSE(error->findChild<QPushButton *>());
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("stores/s1")), 0);
}

TEST_F(StoreSettingsPageTest, AFailedLoadOffersARetryThatLoadsAgain)
{
    signIn();
    service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"), FakeResponse::failure(500, QStringLiteral("Down")));
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("storeSettingsErrorView")); }));
    // Scripting the same route again replaces the failure, so the retry gets a store.
    service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"), FakeResponse::ok(storeJson()));
    auto *retry = find<QWidget>("storeSettingsErrorView")->findChild<QPushButton *>();
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(formShown());
    EXPECT_EQ(fieldText("storeNameField"), QStringLiteral("Psar Thmei Corner"));
}

// Needs no page or service: it pins the values that the preview falls back to, so a change to the
// sample has to be made knowingly.
TEST(StoreSettingsLabelTest, ThePreviewUsesTheFixedSampleAndDesign)
{
    const ProductLabelData data = storeSettingsSampleLabel(QStringLiteral("Corner"));
    EXPECT_EQ(data.name, QStringLiteral("Sample Product"));
    EXPECT_EQ(data.price, 12.5);
    EXPECT_EQ(data.barcode, QStringLiteral("123456789012"));
    EXPECT_EQ(data.sku, QStringLiteral("SKU-001"));
    EXPECT_EQ(data.storeName, QStringLiteral("Corner"));
    // The weight is absent, not zero.
    EXPECT_FALSE(data.weight.has_value());
    const ProductLabelConfig config = storeSettingsPreviewConfig();
    EXPECT_EQ(config.size, LabelSize::size50x80);
    EXPECT_EQ(config.barcodeType, BarcodeLabelType::qrCode);
    EXPECT_TRUE(config.showStoreName);
    EXPECT_FALSE(config.showSku);
    EXPECT_FALSE(config.showBarcodeText);
    // At this rate the sample's price of 12.5 comes to 51,250 riel.
    EXPECT_EQ(config.usdToKhrRate, 4100.0);
    EXPECT_EQ(config.marginMm, 2.0);
    EXPECT_EQ(config.nameMaxLines, 2);
    EXPECT_EQ(config.priceTextAlign, LabelTextAlign::right);
    EXPECT_EQ(config.nameTextAlign, LabelTextAlign::left);
}

} // namespace
} // namespace zv
