/*
 * Drives the banner form as a user would, by filling fields, clicking and picking files and dates,
 * with the repository and both pickers faked. What is entered goes through the apply button to the
 * cubit and on to the fake repository, whose recorded requests show what was sent. Problems found
 * by the form appear at a field or in a toast and keep the request from going out. The form
 * reaches the cubit through a raw pointer, so the order in which the two go away matters and is
 * tested as well.
 */
#include "../../banner_page_fixture.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/number_field_check.h"
#include "support/toast_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace zv {
namespace {

TEST(BannerFormRulesTest, OnlyHttpAddressesWithAHostAreWebLinks)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://zv.local/new-year", true}, {"http://shop.example/a?b=1", true}, {"  https://x.kh  ", true},
        {"javascript:alert(1)", false},     {"ftp://files.example/a", false},    {"https://", false},
        {"zv.local/new-year", false},        {"mailto:sales@zv.local", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(bannerIsWebLink(QString::fromLatin1(text)), valid) << text;
}

class BannerFormPageTest : public testing::BannerPageFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as signing in builds on it; the cubit must exist before open()
        // hands its address to a form.
        BannerPageFixture::SetUp();
        signIn(QStringLiteral("admin"), true);
        cubit = std::make_unique<BannerCubit>(fake);
    }
    void TearDown() override
    {
        // Pages on the navigator point to the cubit without owning it, so the navigator goes
        // before the cubit, and the base comes last.
        navigator.reset();
        cubit.reset();
        BannerPageFixture::TearDown();
    }
    // Without a banner the form creates one; with a banner it edits that one and sends an update.
    // The recorder is renewed for each form, so it starts without the toasts of an earlier one.
    // The form member is not cleared when the page is popped.
    BannerFormPage *open(std::optional<BannerModel> banner = std::nullopt)
    {
        form = pushPage(new BannerFormPage(std::move(banner), cubit.get(), services()));
        recorder = std::make_unique<testing::ToastRecorder>(form);
        return form;
    }
    // Searches the form's descendants by object name and gives null if no T has that name. The
    // helpers below use the result unchecked, so names must match those set by the form.
    template <class T = QWidget> T *find(const char *name) const { return form->findChild<T *>(QLatin1String(name)); }
    void type(const char *field, const QString &text)
    {
        // The named widget wraps the real line edit. setText replaces the whole text and emits
        // textChanged, but not textEdited as typing would.
        auto *edit = qobject_cast<QLineEdit *>(find<CustomTextField>(field)->editor());
        edit->setText(text);
    }
    void tap(const char *name) { QTest::mouseClick(find(name), Qt::LeftButton, {}, find(name)->rect().center()); }
    void pickImage(const char *card, const QString &file)
    {
        // The answer is set before the click, because the click is what asks for it. Both cards
        // name their tile alike, so the search starts from the card and not from the form.
        picker->next = writeFile(file, "not really a picture");
        auto *tile = find(card)->findChild<QWidget *>(QStringLiteral("bannerImageTile"));
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    }
    void apply() { find<QPushButton>("bannerFormApply")->click(); }
    void choosePlatform(int data)
    {
        auto *box = find<QComboBox>("bannerFormPlatform");
        // Going by the entry's data and not its position keeps the tests valid when entries are
        // reordered.
        box->setCurrentIndex(box->findData(data));
    }

    // Owned by the test and not by the form, which makes it possible to destroy the cubit while a
    // form is still open.
    std::unique_ptr<BannerCubit> cubit;
    BannerFormPage *form = nullptr;
    std::unique_ptr<testing::ToastRecorder> recorder;
};

TEST_F(BannerFormPageTest, ABlankTitleOrAMissingImageSendsNothing)
{
    open();
    // Three blanks count as no title, so the field shows the same text as when it is empty.
    type("bannerFormTitle", QStringLiteral("   "));
    apply();
    EXPECT_EQ(find<CustomTextField>("bannerFormTitle")->errorText(), t("common.required"));

    type("bannerFormTitle", QStringLiteral("Water Festival · បុណ្យអុំទូក"));
    apply();
    // Once there is a title the missing image is what stops the save, and it is told in a toast
    // because it belongs to no text field.
    ASSERT_TRUE(testing::waitUntil([this] { return recorder->texts().contains(t("banner.image_required")); }));
    // Gives a request sent by mistake the time to arrive before its absence is checked.
    testing::spinFor(50);
    EXPECT_TRUE(fake->created.isEmpty());
}

TEST_F(BannerFormPageTest, AWebLinkMustBeAnHttpAddressButOtherReferencesAreNotChecked)
{
    open();
    pickImage("bannerImageCard", QStringLiteral("hero.png"));
    type("bannerFormTitle", QStringLiteral("Hero"));
    type("bannerFormLinkRef", QStringLiteral("javascript:alert(1)"));
    apply();
    EXPECT_EQ(find<CustomTextField>("bannerFormLinkRef")->errorText(), t("banner.link_ref_invalid"));
    testing::spinFor(50);
    EXPECT_TRUE(fake->created.isEmpty());

    // The same text now passes and is sent unchanged: the address rule does not apply to a
    // product, whose reference is not a web address.
    auto *linkType = find<QComboBox>("bannerFormLinkType");
    linkType->setCurrentIndex(linkType->findData(int(BannerLinkType::product)));
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->created.size() == 1; }));
    EXPECT_EQ(fake->created[0].linkRef, QStringLiteral("javascript:alert(1)"));
}

TEST_F(BannerFormPageTest, TheRequestCarriesWhatWasChosenAndTheThumbnailSurvivesNarrowing)
{
    // Wide enough for the thumbnail card to show; at a width of 800 further down it is hidden.
    host.resize(1366, 768);
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return find("bannerThumbnailCard")->isVisible(); }));
    pickImage("bannerImageCard", QStringLiteral("hero.png"));
    pickImage("bannerThumbnailCard", QStringLiteral("thumb.png"));
    EXPECT_EQ(picker->qualities.value(0), 90);
    EXPECT_EQ(find("bannerImageCard")->findChild<QLabel *>(QStringLiteral("bannerImageFileName"))->text(), QStringLiteral("hero.png"));

    // Narrowed after both files were picked: hiding the card must not drop its file, which the
    // request still has to carry.
    host.resize(800, 900);
    ASSERT_TRUE(testing::waitUntil([this] { return form->width() == 800 && !find("bannerThumbnailCard")->isVisible(); }));
    type("bannerFormTitle", QStringLiteral("  Khmer New Year · ចូលឆ្នាំខ្មែរ  "));
    type("bannerFormSubtitle", QStringLiteral("   "));
    // ios is chosen first so that the next choice has something to undo. The entry with data -1 is
    // sent as no platform at all, not as BannerPlatform::all.
    choosePlatform(int(BannerPlatform::ios));
    choosePlatform(-1); // "banner.all_platforms"
    auto *placement = find<QComboBox>("bannerFormPlacement");
    placement->setCurrentIndex(placement->findData(int(BannerPlacement::categoryDealStrip)));
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->created.size() == 1; }));
    const BannerCreateRequest &sent = fake->created[0];
    // Blanks at the ends are trimmed while those between words stay. A subtitle of blanks alone
    // becomes no subtitle, not an empty one.
    EXPECT_EQ(sent.title, QStringLiteral("Khmer New Year · ចូលឆ្នាំខ្មែរ"));
    EXPECT_EQ(sent.subtitle, std::nullopt);
    EXPECT_EQ(sent.platform, std::nullopt);
    EXPECT_EQ(sent.placement, BannerPlacement::categoryDealStrip);
    EXPECT_TRUE(sent.image.endsWith(QStringLiteral("hero.png")));
    ASSERT_TRUE(sent.thumbnail.has_value());
    EXPECT_TRUE(sent.thumbnail->endsWith(QStringLiteral("thumb.png")));
}

TEST_F(BannerFormPageTest, TheEndDateOpensAWeekAfterTheStartAndDaysStayInTheCalendar)
{
    open();
    const QDate today = now.date();
    // With no date chosen yet, the end picker opens on today, within a range from 365 days back to
    // 1095 days ahead.
    tap("bannerFormEndsAt");
    ASSERT_EQ(dates->opened.size(), 1);
    EXPECT_EQ(dates->opened[0].initial, today);
    EXPECT_EQ(dates->opened[0].first, today.addDays(-365));
    EXPECT_EQ(dates->opened[0].last, today.addDays(1095));

    dates->answer = QDate(2026, 7, 1);
    tap("bannerFormStartsAt");
    EXPECT_EQ(find("bannerFormStartsAt")->findChild<QLabel *>(QStringLiteral("bannerDateText"))->text(),
              QLocale().toString(QDate(2026, 7, 1), QStringLiteral("dd MMM yyyy")));
    // The picker now returns no date. It opens on 8 July, seven days after the start, but the end
    // stays unset and shows a dash: the suggested day is not a choice until it is picked.
    dates->answer.reset();
    tap("bannerFormEndsAt");
    EXPECT_EQ(dates->opened.last().initial, QDate(2026, 7, 8));
    EXPECT_EQ(find("bannerFormEndsAt")->findChild<QLabel *>(QStringLiteral("bannerDateText"))->text(), QStringLiteral("—"));
}

// End after start: an end on or before the start is refused and nothing is sent; a later end is.
TEST_F(BannerFormPageTest, AnEndOnOrBeforeTheStartIsRefusedAndNothingIsSent)
{
    // A stored banner needs no new image or title, so the order of the dates is all that can stop
    // this save.
    BannerModel banner = BannerModel::fromJson(testing::bannerJson(QStringLiteral("b1")));
    open(banner);
    dates->answer = QDate(2026, 7, 8);
    tap("bannerFormStartsAt");
    dates->answer = QDate(2026, 7, 1);
    tap("bannerFormEndsAt");
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return recorder->texts().contains(endAfterStartProblem()); }));
    testing::spinFor(30);
    EXPECT_TRUE(fake->updated.isEmpty());
    // The same day as the start is refused too. The first refusal's toast may still be in the
    // recorder, so this step is judged only by the missing update.
    dates->answer = QDate(2026, 7, 8);
    tap("bannerFormEndsAt");
    apply();
    testing::spinFor(30);
    EXPECT_TRUE(fake->updated.isEmpty());
    // A week after the start, 15 July against 8 July, is accepted with no other change to the
    // form.
    dates->answer = QDate(2026, 7, 15);
    tap("bannerFormEndsAt");
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->updated.size() == 1; }));
}

TEST_F(BannerFormPageTest, AStoredDayShowsAsTheLocalDayAndAnOldOneOpensClamped)
{
    BannerModel banner = BannerModel::fromJson(testing::bannerJson(QStringLiteral("b9")));
    // 17:00 UTC on 31 January is already 1 February in a zone seven hours ahead, so the expected
    // day is worked out in the local zone and not written as a fixed date.
    banner.startsAt = QDateTime::fromString(QStringLiteral("2025-01-31T17:00:00.000Z"), Qt::ISODateWithMs);
    open(banner);
    const QDate localDay = banner.startsAt->toLocalTime().date();
    EXPECT_EQ(find("bannerFormStartsAt")->findChild<QLabel *>(QStringLiteral("bannerDateText"))->text(),
              QLocale().toString(localDay, QStringLiteral("dd MMM yyyy")));
    tap("bannerFormStartsAt");
    ASSERT_EQ(dates->opened.size(), 1);
    // The stored day lies before the earliest one the picker offers, so it opens on that limit.
    EXPECT_EQ(dates->opened[0].initial, now.date().addDays(-365));
}

TEST_F(BannerFormPageTest, ASecondApplyDuringASaveSendsNothingAndSuccessClosesWithTrue)
{
    BannerModel banner = BannerModel::fromJson(testing::bannerJson(QStringLiteral("b1")));
    open(banner);
    EXPECT_TRUE(find("bannerImageCard")->findChild<QLabel *>(QStringLiteral("bannerImageNote")) != nullptr);
    // Keeps the first save unanswered, so that the second apply falls within it.
    fake->holdSaves = true;
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return find("bannerFormApplySpinner")->isVisible(); }));
    EXPECT_FALSE(find<QPushButton>("bannerFormApply")->isEnabled());
    // click() does nothing on a disabled button, and that is what holds back the second save.
    apply();
    testing::spinFor(30);
    EXPECT_EQ(fake->updated.size(), 1);
    EXPECT_EQ(fake->updated[0].first, QStringLiteral("b1"));
    // No new picture was picked, so the request leaves the image unset and does not send the
    // stored one again.
    EXPECT_EQ(fake->updated[0].second.image, std::nullopt);
    const int lists = int(fake->queries.size());
    fake->release();
    ASSERT_TRUE(testing::waitUntil([this] { return popped->has_value(); }));
    // popped leads to an optional that holds the page's result, hence two steps to the value; true
    // tells the opener that something was saved.
    EXPECT_EQ(**popped, QVariant(true));
    // The one further query is the cubit's reload after the save.
    EXPECT_EQ(fake->queries.size(), lists + 1);
}

// A save answered after its form went, or after the list's holder went: the gone form tells
// nothing; the form whose holder went stays, silent, its apply button back.
TEST_F(BannerFormPageTest, ASaveAnsweredAfterTheFormOrItsHolderWentChangesNothingElse)
{
    BannerModel banner = BannerModel::fromJson(testing::bannerJson(QStringLiteral("b1")));
    for (const bool formGoes : {true, false}) {
        SCOPED_TRACE(formGoes ? "form closed" : "holder destroyed");
        // Each turn ends by dropping the cubit, so the second one needs a new cubit before it
        // opens its form.
        if (!cubit)
            cubit = std::make_unique<BannerCubit>(fake);
        open(banner);
        fake->holdSaves = true;
        apply();
        ASSERT_TRUE(testing::waitUntil([this] { return fake->updated.size() == 1; }));
        const int answered = fake->answers;
        // Turns null when the page is deleted, whereas the form member keeps its old address and
        // must not be used after that.
        QPointer<BannerFormPage> going(form);
        QSignalSpy saved(form, &BannerFormPage::saved);
        if (formGoes) {
            navigator->pop();
            ASSERT_TRUE(testing::waitUntil([&] { return going.isNull(); }));
        } else {
            // The holder goes while its save is unanswered and the form is still on screen.
            cubit.reset();
        }
        fake->release();
        ASSERT_TRUE(testing::waitUntil([&] { return fake->answers > answered; }));
        testing::spinFor(20);
        EXPECT_EQ(saved.count(), 0);
        if (!formGoes) {
            // Two pages deep means the form and the one beneath it.
            EXPECT_EQ(navigator->depth(), 2) << "the form stays";
            EXPECT_TRUE(recorder->texts().isEmpty());
            EXPECT_TRUE(find<QPushButton>("bannerFormApply")->isEnabled());
            navigator->pop();
            ASSERT_TRUE(testing::waitUntil([&] { return going.isNull(); }));
        }
        // The fake lasts through both turns, so its record is emptied for the next wait on a size
        // of 1 to mean the new save.
        fake->updated.clear();
        cubit.reset();
    }
}

TEST_F(BannerFormPageTest, AFailedSaveToastsItsTextAndStaysOpen)
{
    open();
    pickImage("bannerImageCard", QStringLiteral("hero.png"));
    type("bannerFormTitle", QStringLiteral("Hero"));
    fake->failSaves = 1;
    apply();
    ASSERT_TRUE(testing::waitUntil([this] { return recorder->texts().contains(QStringLiteral("save refused")); }));
    EXPECT_TRUE(navigator->contains(form));
    // Waited for and not checked at once, since the button may come back a little after the toast.
    // The form stays open with its input, so the save can be tried again.
    ASSERT_TRUE(testing::waitUntil([this] { return find<QPushButton>("bannerFormApply")->isEnabled(); }));
}

} // namespace
} // namespace zv
