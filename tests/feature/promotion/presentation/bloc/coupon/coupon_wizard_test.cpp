/*
 * Drives the coupon form through its widgets and checks what it shows and what reaches the fake
 * repository. A test opens the page through the fixture, fills fields found by object name, clicks
 * submit, then reads field errors, the page error, recorded toasts or repo->saved. Refusals made
 * by the form itself are read right after the click, but a save finishes later, so tests that
 * expect one wait for it before reading. The dates come from the fixture's scripted picker, whose
 * answer has to be set before the button that opens it is clicked.
 */
#include "core/utils/api_date_time.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"
#include "../../../promotion_page_fixture.h"
#include "shared/widgets/custom_text_field.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

class CouponWizardTest : public testing::PromotionPageFixture {
protected:
    // Has to run before the other helpers, because they search the page stored here. The manager
    // is signed in before the page is built from the services. Passing a coupon opens the form for
    // editing that coupon, and leaving it out opens an empty form for a new one.
    CouponWizardPage *open(std::optional<Coupon> coupon = std::nullopt)
    {
        signInManager();
        cubit = std::make_shared<CouponCubit>(repo);
        page = push(new CouponWizardPage(cubit, std::move(coupon), services()));
        return page;
    }
    CustomTextField *field(const char *name) { return page->findChild<CustomTextField *>(QLatin1String(name)); }
    // The named widget wraps its real input, so the cast goes through editor(). It gives null if
    // the editor is not a QLineEdit, and callers use the result unchecked.
    QLineEdit *edit(const char *name) { return qobject_cast<QLineEdit *>(field(name)->editor()); }
    void fill(const QString &name, const QString &code, const QString &amount)
    {
        edit("couponWizardName")->setText(name);
        edit("couponWizardCode")->setText(code);
        edit("couponWizardAmount")->setText(amount);
    }
    void submit() { page->findChild<QPushButton *>(QStringLiteral("couponWizardSubmit"))->click(); }
    // The answer is stored first because the click opens the fake picker, which replies from it at
    // once. That is why a test can read the new date on the button in its next line.
    void pick(const char *field, QDate day)
    {
        dates->answer = day;
        page->findChild<QPushButton *>(QLatin1String(field))->click();
    }
    QString shownDate(const char *field) { return page->findChild<QPushButton *>(QLatin1String(field))->text(); }

    std::shared_ptr<CouponCubit> cubit;
    // A raw pointer that dangles once the page is destroyed, which happens after a successful
    // save. A test that goes on past that point needs its own QPointer and must not use the
    // helpers again.
    CouponWizardPage *page = nullptr;
};

TEST_F(CouponWizardTest, FieldsRefuseWhatTheRulesRefuseAndNothingIsSent)
{
    open();
    // Three rules fail together and each field gets its own message, so validation does not stop
    // at the first. The name is blank once trimmed, " ab " trims to two characters where three are
    // needed, and zero is no discount.
    fill(QStringLiteral("  "), QStringLiteral(" ab "), QStringLiteral("0"));
    submit();
    EXPECT_EQ(field("couponWizardName")->errorText(), t("promotion.coupon.wizard.validation.name_required"));
    EXPECT_EQ(field("couponWizardCode")->errorText(), t("promotion.coupon.wizard.validation.code_min", {{"count", QStringLiteral("3")}}));
    EXPECT_EQ(field("couponWizardAmount")->errorText(), t("promotion.coupon.wizard.validation.amount_invalid"));
    // No discount type was chosen, yet 100.5 is refused by the percent ceiling, so a new form
    // starts as a percentage. "KNY" has exactly the three characters required.
    fill(QStringLiteral("Khmer New Year"), QStringLiteral("KNY"), QStringLiteral("100.5"));
    submit();
    EXPECT_EQ(field("couponWizardAmount")->errorText(), t("promotion.coupon.wizard.validation.amount_max_percent"));
    EXPECT_TRUE(repo->saved.isEmpty());
    // A mended value loses its message at once; one still refused keeps it.
    edit("couponWizardAmount")->setText(QStringLiteral("200"));
    EXPECT_EQ(field("couponWizardAmount")->errorText(), t("promotion.coupon.wizard.validation.amount_max_percent"));
    edit("couponWizardAmount")->setText(QStringLiteral("50"));
    EXPECT_TRUE(field("couponWizardAmount")->errorText().isEmpty());
    EXPECT_TRUE(repo->saved.isEmpty()) << "mending sends nothing";

}

TEST_F(CouponWizardTest, ANumberThatCannotBeMeantStaysAsTypedAndIsRefusedUnderItsField)
{
    struct Case {
        const char *field;
        const char *typed;
        const char *message;
    };
    // Rows pair a typed text with the message of the rule it breaks. 2.755 is far below the
    // minimum order's ceiling and is still refused for its third decimal. The messages are literal
    // English, so these rows also pin the translated wording.
    const Case cases[] = {
        {"couponWizardAmount", "12.345", "Enter at most 2 decimals"},
        {"couponWizardAmount", "12.5x", "Enter a number, digits only"},
        {"couponWizardAmount", "-5", "Enter 0 or more"},
        {"couponWizardMinOrder", "2.755", "Enter at most 2 decimals"},
        {"couponWizardMinOrder", "99999999999", "Enter 10000000 or less"},
        {"couponWizardMinOrder", "-1", "Enter 0 or more"},
        {"couponWizardUsageLimit", "1a2", "Enter a number, digits only"},
        {"couponWizardUsageLimit", "99999999999", "Enter 1000000 or less"},
        {"couponWizardPerUserLimit", "-3", "Enter 0 or more"},
        {"couponWizardPerUserLimit", "1.5", "Enter a whole number"},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Resets the form to valid required fields and empty optional ones, so that the text typed
        // next is the sole cause of a refusal. For the amount rows it simply overwrites the 10 set
        // here.
        fill(QStringLiteral("Khmer New Year"), QStringLiteral("KNY"), QStringLiteral("10"));
        for (const char *other : {"couponWizardMinOrder", "couponWizardUsageLimit", "couponWizardPerUserLimit"})
            edit(other)->clear();
        edit(c.field)->setText(QString::fromLatin1(c.typed));
        submit();
        EXPECT_EQ(edit(c.field)->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field(c.field)->errorText(), QString::fromLatin1(c.message));
        // Gives a save that was started by mistake time to reach the repository. Checked straight
        // after the click, the list could still be empty for the wrong reason.
        testing::spinFor(20);
        EXPECT_TRUE(repo->saved.isEmpty());
    }
    // Mended after a refused Save, the amount's message goes at once (no stale "above 0").
    fill(QStringLiteral("Khmer New Year"), QStringLiteral("KNY"), QString());
    for (const char *other : {"couponWizardMinOrder", "couponWizardUsageLimit", "couponWizardPerUserLimit"})
        edit(other)->clear();
    QTest::keyClicks(edit("couponWizardAmount"), QStringLiteral("12.345"));
    submit();
    EXPECT_EQ(field("couponWizardAmount")->errorText(), QStringLiteral("Enter at most 2 decimals"));
    // Removing the last character leaves 12.34, which has two decimals and is accepted, so the
    // message has to go without another Save.
    QTest::keyClick(edit("couponWizardAmount"), Qt::Key_Backspace);
    EXPECT_EQ(field("couponWizardAmount")->errorText(), QString());
}

TEST_F(CouponWizardTest, ASaveSendsTheTrimmedCapitalCodeAndLocalMidnights)
{
    open();
    // Turns null when the page is destroyed, which is how the test sees it close; the plain
    // pointer would not change.
    QPointer<CouponWizardPage> alive(page);
    testing::ToastRecorder toasts(page);
    // 100 is the highest percentage accepted. The spaces around the name and the code are there to
    // be trimmed, and the lower case code to be raised to ABC.
    fill(QStringLiteral(" Water Festival "), QStringLiteral(" abc "), QStringLiteral("100"));
    pick("couponWizardStart", QDate(2024, 5, 1));
    EXPECT_EQ(shownDate("couponWizardStart"), u"01 May 2024");
    submit();
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->saved.isEmpty(); }));
    const Coupon saved = repo->saved.first();
    EXPECT_EQ(saved.name, u"Water Festival");
    EXPECT_EQ(saved.code, u"ABC");
    EXPECT_EQ(saved.amount, 100);
    EXPECT_EQ(saved.status, CouponStatus::active);
    // An empty limit field means no limit and is saved as no value, not as zero.
    EXPECT_FALSE(saved.usageLimit.has_value());
    ASSERT_TRUE(saved.startAt.has_value());
    // A day picked is that day at local midnight; the body carries the instant.
    EXPECT_EQ(toApiUtcString(*saved.startAt), toApiUtcString(QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toUTC()));
    ASSERT_TRUE(testing::waitUntil([&] { return !alive; })) << "the page closes on success";
    EXPECT_TRUE(toasts.texts().contains(t("promotion.coupon.wizard.snackbar.created")));
}

TEST_F(CouponWizardTest, DatesMoveTheEndOrRefuseAnEndBeforeTheStart)
{
    open();
    fill(QStringLiteral("Dawn"), QStringLiteral("DAWN"), QStringLiteral("5"));
    pick("couponWizardEnd", QDate(2026, 7, 1));
    // The end is picked first so that the new start passes it: 1 July lies before 10 July, and 10
    // July plus 30 days is 9 August.
    pick("couponWizardStart", QDate(2026, 7, 10));
    EXPECT_EQ(shownDate("couponWizardEnd"), u"09 Aug 2026") << "end = start + 30 days";
    pick("couponWizardStart", QDate(2026, 7, 1));
    EXPECT_EQ(shownDate("couponWizardEnd"), u"09 Aug 2026") << "an end after the start stays";
    // An end picked before the start is accepted by the button and refused on submit, with a
    // message that belongs to the page and not to one field.
    pick("couponWizardEnd", QDate(2026, 6, 30));
    submit();
    EXPECT_EQ(page->errorText(), t("promotion.coupon.wizard.validation.end_after_start"));
    EXPECT_TRUE(repo->saved.isEmpty());
    EXPECT_TRUE(repo->calls.isEmpty()) << repo->calls.join(u", ").toStdString();
    // Dates put back in order take the message away.
    pick("couponWizardEnd", QDate(2026, 7, 20));
    EXPECT_TRUE(page->errorText().isEmpty());
    // The calendar of a stored day before yesterday opens on yesterday; the day stays.
    pick("couponWizardEnd", QDate(2026, 1, 1));
    // Without an answer the picker behaves as if it was dismissed, so the stored date must survive
    // the click while the opened calendar is still recorded.
    dates->answer.reset();
    page->findChild<QPushButton *>(QStringLiteral("couponWizardEnd"))->click();
    EXPECT_EQ(dates->opened.last().initial, QDate(2026, 6, 14));
    EXPECT_EQ(shownDate("couponWizardEnd"), u"01 Jan 2026");
}

TEST_F(CouponWizardTest, EditResendsTheLimitsAndLeavesAnEmptiedOneOut)
{
    // The status and the store differ from what a new coupon gets, so the checks below show that
    // an edit carries them through and does not make an inactive coupon active again.
    Coupon c;
    c.id = QStringLiteral("c9");
    c.name = QStringLiteral("Members");
    c.code = QStringLiteral("MEMBER8");
    c.discountType = QStringLiteral("fixed");
    c.amount = 10;
    c.usageLimit = 50;
    c.perUserLimit = 2;
    c.minOrderTotal = 20;
    c.status = CouponStatus::inactive;
    c.storeId = QStringLiteral("s1");
    open(c);
    EXPECT_EQ(edit("couponWizardAmount")->text(), u"10.0");
    EXPECT_FALSE(field("couponWizardUsageLimit")->isVisible()) << "the optional card starts closed";
    // findChild also finds hidden widgets, so this field can be emptied while its card is closed.
    // The other two limits are left alone and must be sent again with their stored values.
    edit("couponWizardPerUserLimit")->clear();
    submit();
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->saved.isEmpty(); }));
    const Coupon saved = repo->saved.first();
    EXPECT_EQ(repo->calls.first(), u"updateCoupon");
    EXPECT_EQ(saved.id, u"c9");
    EXPECT_EQ(saved.usageLimit, 50);
    EXPECT_FALSE(saved.perUserLimit.has_value());
    EXPECT_EQ(saved.minOrderTotal, 20);
    EXPECT_EQ(saved.status, CouponStatus::inactive);
    EXPECT_EQ(saved.storeId, u"s1");
}

TEST_F(CouponWizardTest, ARefusalShowsTheBannerAndAToastAndTypingClearsIt)
{
    open();
    testing::ToastRecorder toasts(page);
    // Makes the fake repository refuse the write with this text, which the page must show word for
    // word. It has to be set before the submit.
    repo->refusal = QStringLiteral("Coupon code already exists");
    fill(QStringLiteral("Welcome"), QStringLiteral("WELCOME5"), QStringLiteral("5"));
    submit();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->errorText().isEmpty(); }));
    EXPECT_EQ(page->errorText(), u"Coupon code already exists");
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("couponWizardBanner"))->isVisible());
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(u"Coupon code already exists"); }));
    QTest::keyClicks(edit("couponWizardCode"), QStringLiteral("X"));
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("couponWizardBanner"))->isVisible());
}

TEST_F(CouponWizardTest, TheGeneratorReplacesTheCodeFromTheSource)
{
    open();
    // Text already in the field is replaced whole and not added to, so nothing of OLD may remain
    // among the eight generated letters.
    edit("couponWizardCode")->setText(QStringLiteral("OLD"));
    page->findChild<QToolButton *>(QStringLiteral("couponWizardGenerate"))->click();
    // The fixture's source always answers 7: the alphabet's eighth letter.
    EXPECT_EQ(edit("couponWizardCode")->text(), u"HHHHHHHH");
}

TEST_F(CouponWizardTest, WithoutAHolderThePageMakesItsOwn)
{
    signInManager();
    // With a null cubit the page has to build one from the services. The save must still arrive in
    // the fixture's repository, which shows that both share it. The helpers are not used because
    // open() was not called and they would search a null page.
    auto *own = push(new CouponWizardPage(nullptr, std::nullopt, services()));
    ASSERT_TRUE(own->cubit());
    qobject_cast<QLineEdit *>(own->findChild<CustomTextField *>(QStringLiteral("couponWizardName"))->editor())->setText(QStringLiteral("Own"));
    qobject_cast<QLineEdit *>(own->findChild<CustomTextField *>(QStringLiteral("couponWizardCode"))->editor())->setText(QStringLiteral("OWN"));
    qobject_cast<QLineEdit *>(own->findChild<CustomTextField *>(QStringLiteral("couponWizardAmount"))->editor())->setText(QStringLiteral("3"));
    own->findChild<QPushButton *>(QStringLiteral("couponWizardSubmit"))->click();
    EXPECT_TRUE(testing::waitUntil([&] { return !repo->saved.isEmpty(); }));
}

} // namespace
} // namespace zv
