/*
 * Checks how the plan form turns typed text into a request body, and how the plan editor page
 * behaves around that form. The PlanForm tests fill a PlanFormInput, pass it to the form functions
 * and compare what comes back, with no page involved. The fixture tests put the page on a
 * Navigator over a fake repository, press its real buttons and read what the fake recorded in
 * planWrites. Loads and writes finish on the event loop, so a test waits for a state before it
 * checks it, and lets the loop spin for a moment before it claims that nothing was sent.
 */
#include "../../admin_subscription_fakes.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/subscription/presentation/cubit/admin_plan_editor_cubit.h"
#include "feature/subscription/presentation/pages/admin_plan_editor_page.h"
#include "feature/subscription/presentation/widgets/plan_form.h"
#include "shared/widgets/snack_bar.h"
#include "support/confirm_answer.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeAdminSubscriptionRepository;

// The body is compared byte by byte, so the order of the keys and the way numbers are written
// count as much as the values.
TEST(PlanForm, AnUntouchedNewFormSendsTheDefaultsInOrder)
{
    // A null plan stands for a new tier and gives the form its defaults, such as 50 products, 100
    // notifications and sort order 99.
    PlanFormInput in = PlanFormInput::of(nullptr);
    in.tier = QStringLiteral("Enterprise");
    in.name = QStringLiteral("Enterprise");
    // The capital letter is accepted here and folded in the body: "Enterprise" goes out as the
    // tier "enterprise", while the name keeps its case.
    ASSERT_TRUE(validatePlanForm(in, true).ok());
    EXPECT_EQ(planFormBody(in, true).toJson(),
              QByteArray(R"({"tier":"enterprise","name":"Enterprise","name_km":"","tagline":"","monthly_price":0,"yearly_price":0,)"
                         R"("limits":{"product_limit":50,"follower_notifications_per_month":100,"banner_limit":0,"analytics":"basic",)"
                         R"("analytics_export":false,"support":"email","featured_store":false},"highlights":[],"sort_order":99,"is_active":true})"));
}

// Each row spoils or changes one part of a form that is otherwise valid, so the message read back
// belongs to that change alone. Text that is no number must be refused with a message, not sent as
// 0.
TEST(PlanForm, FieldsAreCheckedNotZeroed)
{
    struct Case {
        const char *what;
        std::function<void(PlanFormInput &)> change;
        // Picks the one error the row is about; an empty optional means the field was accepted.
        std::function<std::optional<QString>(const PlanFormErrors &)> field;
        const char *message; // nullptr: passes
    };
    const auto tier = [](const PlanFormErrors &e) { return e.tier; };
    const auto monthly = [](const PlanFormErrors &e) { return e.monthly; };
    const auto product = [](const PlanFormErrors &e) { return e.productLimit; };
    const auto banner = [](const PlanFormErrors &e) { return e.bannerLimit; };
    const auto sort = [](const PlanFormErrors &e) { return e.sortOrder; };
    const char *slugMessage = "lowercase letters, digits, - or _";
    // The tier rows mark the length limits: 32 letters pass, while 33 letters or a single one are
    // refused with the same message as a blank inside.
    const Case cases[] = {
        {"one letter", [](auto &in) { in.tier = QStringLiteral("a"); }, tier, slugMessage},
        {"33 letters", [](auto &in) { in.tier = QString(33, u'a'); }, tier, slugMessage},
        {"a blank", [](auto &in) { in.tier = QStringLiteral("ent erprise"); }, tier, slugMessage},
        {"32 letters", [](auto &in) { in.tier = QString(32, u'a'); }, tier, nullptr},
        {"blank name", [](auto &in) { in.name = QStringLiteral("   "); }, [](const PlanFormErrors &e) { return e.name; }, "Required"},
        {"two points", [](auto &in) { in.monthly = QStringLiteral("10..5"); }, monthly, "Enter a number"},
        {"a point", [](auto &in) { in.monthly = QStringLiteral("."); }, monthly, "Enter a number"},
        {"empty price", [](auto &in) { in.monthly = QString(); }, monthly, "Enter a number"},
        {"price 10.5", [](auto &in) { in.monthly = QStringLiteral(" 10.5 "); }, monthly, nullptr},
        {"limit 2.5", [](auto &in) { in.productLimit = QStringLiteral("2.5"); }, product, "Enter a whole number"},
        {"unlimited ignores the field", [](auto &in) {
             // "x" would fail as a whole number, so the row passes only if the ticked box keeps
             // the text from being checked at all.
             in.unlimitedProducts = true;
             in.productLimit = QStringLiteral("x");
         }, product, nullptr},
        {"banner 2.5", [](auto &in) { in.bannerLimit = QStringLiteral("2.5"); }, banner, "Enter a whole number"},
        {"sort 1.5", [](auto &in) { in.sortOrder = QStringLiteral("1.5"); }, sort, "Enter a whole number"},
        {"empty sort", [](auto &in) { in.sortOrder = QString(); }, sort, nullptr},
    };
    for (const Case &c : cases) {
        // A fresh input for each row keeps one row's change from leaking into the next.
        PlanFormInput in = PlanFormInput::of(nullptr);
        in.tier = QStringLiteral("growth");
        in.name = QStringLiteral("Growth");
        c.change(in);
        const std::optional<QString> message = c.field(validatePlanForm(in, true));
        // Both sides turn "no message" into an empty string, so one comparison serves the rows
        // that pass and those that fail.
        EXPECT_EQ(message.value_or(QString()), c.message ? QString::fromLatin1(c.message) : QString()) << c.what;
    }
}

// Follows one existing plan through the form and into the body of an edit, then checks that a plan
// read from malformed JSON falls back to defaults.
TEST(PlanForm, BodiesOfUnlimitedLimitsHighlightsAndAnEdit)
{
    AdminPlanConfig plan;
    plan.id = QStringLiteral("p9");
    plan.tier = QStringLiteral("pro");
    plan.name = QStringLiteral("Pro");
    // Prices are kept in cents and edited as a decimal text, so 2900 is offered in the form as
    // "29.0".
    plan.monthlyPriceCents = 2900;
    plan.limits.productLimit = 500;
    plan.sortOrder = 2;
    PlanFormInput in = PlanFormInput::of(&plan);
    EXPECT_EQ(in.monthly, u"29.0");
    // The plan above sets no notification limit, and a limit that is not set means unlimited, not
    // zero.
    EXPECT_TRUE(in.unlimitedNotifications);
    // The plan's own product limit of 500 is still in the form; the ticked box must win over it in
    // the body.
    in.unlimitedProducts = true;
    // Split at the line breaks this gives "a", an empty line, "  b " and an empty rest; trimming
    // and dropping the empty ones leaves a and b.
    in.highlights = QStringLiteral("a\n\n  b \n");
    // An emptied sort order goes back to the default 99, not to the plan's earlier 2.
    in.sortOrder = QString();
    in.monthly = QStringLiteral("29.99");
    // The body is parsed here because only a few keys matter; the exact bytes are the subject of
    // the first test.
    const QJsonObject body = QJsonDocument::fromJson(planFormBody(in, false).toJson()).object();
    // Passing false marks an edit, and an edit leaves the tier out of the body.
    EXPECT_FALSE(body.contains(QStringLiteral("tier")));
    // A missing key would read as undefined, for which isNull is false, so this also proves that
    // the key is sent with an explicit null.
    EXPECT_TRUE(body.value(QStringLiteral("limits")).toObject().value(QStringLiteral("product_limit")).isNull());
    EXPECT_TRUE(body.value(QStringLiteral("limits")).toObject().value(QStringLiteral("follower_notifications_per_month")).isNull());
    EXPECT_EQ(body.value(QStringLiteral("highlights")).toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(body.value(QStringLiteral("sort_order")).toInt(), 99);
    EXPECT_DOUBLE_EQ(body.value(QStringLiteral("monthly_price")).toDouble(), 29.99);
    // Both values have the wrong type and must be read as if they were absent: counts that are not
    // set become unlimited, banners 0, and the plan counts as active.
    const AdminPlanConfig odd = AdminPlanConfig::fromJson(QJsonDocument::fromJson(R"({"limits": "x", "highlights": 3})").object());
    EXPECT_FALSE(odd.limits.productLimit);
    EXPECT_FALSE(odd.limits.followerNotificationsPerMonth);
    EXPECT_EQ(odd.limits.bannerLimit, 0);
    EXPECT_EQ(odd.limits.analytics, u"basic");
    EXPECT_EQ(odd.limits.support, u"email");
    EXPECT_FALSE(odd.limits.analyticsExport || odd.limits.featuredStore);
    EXPECT_TRUE(odd.highlights.isEmpty());
    EXPECT_TRUE(odd.isActive);
}

// Finds a visible top-level window by type and object name. Hidden ones are passed over because a
// closed dialog can live on until its deferred delete runs. The null result lets callers use it
// directly as a waiting condition.
template <class T> T *editorTop(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

// Sets just the fields these tests vary. The limits stay at their defaults, so a plan made here
// has unlimited products until a test sets a number; the price is given in cents.
AdminPlanConfig editorPlan(const char *id, const char *tier, const char *name, money::Cents monthly, qint64 subscribers, bool system)
{
    AdminPlanConfig p;
    p.id = QLatin1String(id);
    p.tier = QLatin1String(tier);
    p.name = QLatin1String(name);
    p.monthlyPriceCents = monthly;
    p.subscriberCount = subscribers;
    p.isSystem = system;
    p.tagline = QStringLiteral("For growing shops");
    return p;
}

// Shows the editor page with four plans before each test. The page is handed to the navigator and
// is not deleted here, so the plain pointer must not be used after TearDown has reset the
// navigator.
class AdminPlanEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare shown texts, so the strings are loaded before a page is built.
        Translator::instance().load();
        // The positions matter: a test removes Enterprise as index 2, and the next line reaches
        // Legacy as index 3. The four cover system and custom tiers, with and without subscribers.
        fake->plans = {editorPlan("p1", "basic", "Basic", 0, 30, true), editorPlan("p2", "pro", "Pro", 2900, 15, true),
                       editorPlan("p4", "enterprise", "Enterprise", 19900, 0, false), editorPlan("p5", "legacy", "Legacy", 900, 3, false)};
        // The inactive plan is the one whose card must carry a status badge.
        fake->plans[3].isActive = false;
        host.resize(1366, 768);
        // Named routes are built as blank widgets; the editor page itself is pushed as a ready
        // object below.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
        page = new AdminPlanEditorPage(fake);
        pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/p"), {}})));
        // The plans arrive after the page is shown, so four cards mark the end of the first load.
        // A failure here keeps the test body from running on a half-filled page.
        ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 4; }));
    }
    // Cleans up even after a test that stopped midway. Open dialogs are rejected first, while the
    // page they belong to still exists; then the pushes are dropped and the navigator goes.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        // Deferred deletes normally wait for a return to the event loop, so they are asked for by
        // type to take effect at this point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pushes.clear();
        navigator.reset();
        // The second round deletes what the reset of the navigator has queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Looked up again on each call, so the count follows the cards that a reload adds or removes.
    QList<QWidget *> cards() const { return page->findChildren<QWidget *>(QStringLiteral("adminPlanCard")); }
    // The one confirmation, over the window or inside it.
    QDialog *confirmDialog()
    {
        // findChild gives back a single match, so when that one is hidden the search goes on among
        // the top-level windows.
        if (auto *d = host.findChild<QDialog *>(QStringLiteral("confirmAction")); d && d->isVisible())
            return d;
        return editorTop<QDialog>("confirmAction");
    }
    // Cards share one object name and are told apart by their "tier" property. The result is null
    // for an unknown tier, and the tests use it unchecked, so the tier must be one from SetUp.
    QWidget *card(const char *tier) const
    {
        for (QWidget *c : cards())
            if (c->property("tier").toString() == QLatin1String(tier) && c->isVisible())
                return c;
        return nullptr;
    }
    // No snack bar reads as an empty text, so a wait for a message simply goes on until it
    // appears.
    QString snackOn(QWidget *w) const
    {
        SnackBar *s = SnackBar::current(w);
        return s ? s->text() : QString();
    }
    // Presses the button and waits until the navigator's current page is a form. A timeout is
    // recorded as a failure and gives null; an ASSERT cannot be used in a function that returns a
    // value.
    PlanFormPage *openForm(QWidget *button)
    {
        qobject_cast<QPushButton *>(button)->click();
        PlanFormPage *form = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (form = qobject_cast<PlanFormPage *>(navigator->currentPage())); }));
        return form;
    }

    // The page works on this same object, so a test can change its answers midway and read the
    // recorded writes at once.
    std::shared_ptr<FakeAdminSubscriptionRepository> fake = std::make_shared<FakeAdminSubscriptionRepository>();
    // Declared before the navigator that points to it; members are destroyed in reverse order, so
    // the host outlives it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<QCoro::Task<QVariant>> root;
    // A task can be moved but not copied, so each is wrapped in a shared pointer to be kept in a
    // list.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;
    AdminPlanEditorPage *page = nullptr;
};

// Reads the cards as they are drawn from the plans of SetUp, without sending anything.
TEST_F(AdminPlanEditorTest, CardsShowFiguresBadgesAndOnlyCustomTiersCanBeDeleted)
{
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("adminPlanNote"))->text(),
              u"Edit pricing, limits and benefits. Changes apply instantly to enforcement across all stores.");
    EXPECT_EQ(card("pro")->findChild<QLabel *>(QStringLiteral("adminPlanPrice"))->text(), u"$29.00/mo");
    QStringList figures;
    // The figures are compared as an ordered list, so a card that shows the right values in
    // another order fails too. Each label keeps its caption and value together in the "figure"
    // property.
    for (QLabel *f : card("pro")->findChildren<QLabel *>(QStringLiteral("adminPlanFigure")))
        figures.append(f->property("figure").toString());
    EXPECT_EQ(figures, (QStringList{QStringLiteral("Products  Unlimited"), QStringLiteral("Notifs/mo  Unlimited"), QStringLiteral("Banners  0"),
                                    QStringLiteral("Analytics  basic"), QStringLiteral("Subscribers  15")}));
    // Pro is a system plan and has no delete button at all; Enterprise, a custom one, has it.
    EXPECT_FALSE(card("pro")->findChild<QPushButton *>(QStringLiteral("adminPlanDelete")));
    EXPECT_TRUE(card("enterprise")->findChild<QPushButton *>(QStringLiteral("adminPlanDelete")));
    // Legacy is the inactive plan, so it has the badge and the active Enterprise has none.
    EXPECT_TRUE(card("legacy")->findChild<QWidget *>(QStringLiteral("adminStatusBadge")));
    EXPECT_FALSE(card("enterprise")->findChild<QWidget *>(QStringLiteral("adminStatusBadge")));
}

// Takes both ways a deletion can go: Legacy has 3 subscribers and gets a dialog that only
// explains, while Enterprise has none and is confirmed and removed.
TEST_F(AdminPlanEditorTest, DeletingAskesFirstAndATierWithSubscribersIsOnlyExplained)
{
    card("legacy")->findChild<QPushButton *>(QStringLiteral("adminPlanDelete"))->click();
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = editorTop<QDialog>("adminPlanDeleteDialog")); }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("adminPlanDeleteTitle"))->text(), u"Delete Legacy?");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("adminPlanDeleteText"))->text(),
              u"This tier has 3 subscriber(s) and cannot be deleted.");
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("adminPlanDeleteConfirm")));
    dialog->findChild<QPushButton *>(QStringLiteral("adminPlanDeleteCancel"))->click();
    // A write would be sent from the event loop, so the loop gets some time to send one before the
    // list is checked for being empty.
    testing::spinFor(30);
    EXPECT_TRUE(fake->planWrites.isEmpty());

    // A tier that can go asks through the one confirmation: Return is Cancel and sends nothing.
    card("enterprise")->findChild<QPushButton *>(QStringLiteral("adminPlanDelete"))->click();
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Title"), u"Delete Enterprise?");
    EXPECT_EQ(testing::confirmationText(dialog, "Message"), u"This custom tier will be removed.");
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    testing::spinFor(30);
    EXPECT_TRUE(fake->planWrites.isEmpty());
    card("enterprise")->findChild<QPushButton *>(QStringLiteral("adminPlanDelete"))->click();
    dialog = testing::waitForConfirmation();
    ASSERT_TRUE(dialog);
    // The plan is taken out of the fake's list by hand while the question is open, so that the
    // reload after the deletion finds three plans.
    fake->plans.removeAt(2);
    ASSERT_TRUE(testing::acceptConfirmation(dialog));
    ASSERT_TRUE(testing::waitUntil([this] { return snackOn(page) == u"Plan deleted"; }));
    EXPECT_EQ(SnackBar::current(page)->durationMs(), 4000);
    ASSERT_EQ(fake->planWrites.size(), 1);
    // The fake records a write as the action followed by the plan's id.
    EXPECT_EQ(fake->planWrites[0].first, u"delete p4");
    EXPECT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
}

// A refused save must lead to the field at fault: in a small window the yearly price has to be
// scrolled into view and given the focus.
TEST_F(AdminPlanEditorTest, ABadYearlyPriceAtTheFootIsBroughtIntoViewAndFocusedAt1024x700)
{
    host.resize(1024, 700);
    // A widget reports focus only inside the active window, so without this the focus check below
    // could not hold.
    QApplication::setActiveWindow(&host);
    PlanFormPage *form = openForm(page->findChild<QPushButton *>(QStringLiteral("adminPlanNew")));
    ASSERT_TRUE(form);
    // The other required fields are filled correctly, which leaves the yearly price as the only
    // error that can take the focus.
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanTier"))->setText(QStringLiteral("growth"));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanName"))->setText(QStringLiteral("Growth"));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanMonthly"))->setText(QStringLiteral("49"));
    auto *yearly = form->findChild<QLineEdit *>(QStringLiteral("adminPlanYearly"));
    yearly->setText(QStringLiteral("4..9"));
    auto *scroll = form->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Starting from the top means that a field visible afterwards was brought there by the save.
    scroll->verticalScrollBar()->setValue(0);
    QLabel *line = nullptr;
    // The error labels share one name, so the "field" property picks the right one. It exists
    // before the save and is empty until there is something to say.
    for (QLabel *e : form->findChildren<QLabel *>(QStringLiteral("adminPlanFieldError")))
        if (e->property("field").toString() == u"yearly")
            line = e;
    ASSERT_NE(line, nullptr);
    form->save();
    EXPECT_FALSE(line->text().isEmpty());
    EXPECT_TRUE(yearly->hasFocus());
    // The visible region is empty when the scroll area clips the whole field away.
    EXPECT_FALSE(yearly->visibleRegion().isEmpty()) << "the refused price was left out of view";
    EXPECT_TRUE(fake->planWrites.isEmpty());
}

// First a save with three errors, which must send nothing, then a correct one that is held open so
// that a second save can be tried beside it.
TEST_F(AdminPlanEditorTest, ANewTierIsCreatedOnceAndTheFormCloses)
{
    PlanFormPage *form = openForm(page->findChild<QPushButton *>(QStringLiteral("adminPlanNew")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), u"New tier");
    // One letter is too short, the name stays empty and "10..5" is no number, so a single save has
    // three errors to report, in the order of the fields.
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanTier"))->setText(QStringLiteral("a"));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanMonthly"))->setText(QStringLiteral("10..5"));
    form->save();
    QStringList errors;
    for (QLabel *e : form->findChildren<QLabel *>(QStringLiteral("adminPlanFieldError")))
        if (!e->text().isEmpty())
            errors.append(e->property("field").toString() + u'=' + e->text());
    EXPECT_EQ(errors, (QStringList{QStringLiteral("tier=lowercase letters, digits, - or _"), QStringLiteral("name=Required"),
                                   QStringLiteral("monthly=Enter a number")}));
    EXPECT_TRUE(fake->planWrites.isEmpty());

    form->findChild<QLineEdit *>(QStringLiteral("adminPlanTier"))->setText(QStringLiteral("Growth"));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanName"))->setText(QStringLiteral("Growth"));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanMonthly"))->setText(QStringLiteral("49"));
    // Holding the write keeps isSubmitting true for as long as the test needs it.
    fake->holdPlanWrite = true;
    form->save();
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit()->state().isSubmitting; }));
    // A second save during the first returns false and writes nothing, which the count of one
    // write below confirms.
    EXPECT_FALSE(testing::await(page->cubit()->savePlan(json::OrderedObject(), std::nullopt)));
    fake->holdPlanWrite = false;
    ASSERT_TRUE(testing::waitUntil([this] { return snackOn(page) == u"Plan created"; }));
    // The form has closed by now, so only its address is compared and nothing is read through the
    // pointer.
    EXPECT_NE(navigator->currentPage(), static_cast<QWidget *>(form));
    ASSERT_EQ(fake->planWrites.size(), 1);
    EXPECT_EQ(fake->planWrites[0].first, u"create");
    // "Growth" is sent as the tier "growth", and 49 is written without a decimal part.
    EXPECT_TRUE(fake->planWrites[0].second.startsWith(R"({"tier":"growth","name":"Growth","name_km":"","tagline":"","monthly_price":49,)"));
}

// Lowering a limit of a plan stores are on says how many stores it binds at once, and a decline
// sends nothing; raising one, or a plan no store is on, saves without asking.
TEST(PlanForm, LoweringALimitNamesTheStoresItBindsAtOnce)
{
    // The notification limit is not set and so is unlimited; 500 products, 3 banners and the
    // featured placement are the limits that can be lowered here.
    AdminPlanConfig pro = editorPlan("p2", "pro", "Pro", 2900, 19, true);
    pro.limits.productLimit = 500;
    pro.limits.bannerLimit = 3;
    pro.limits.featuredStore = true;
    // The form as it opens, with nothing changed, must not count as lowering anything.
    const PlanFormInput same = PlanFormInput::of(&pro);
    EXPECT_EQ(planLimitLowering(pro, same), std::nullopt);
    PlanFormInput raised = same;
    raised.productLimit = QStringLiteral("800");
    raised.unlimitedNotifications = true;
    EXPECT_EQ(planLimitLowering(pro, raised), std::nullopt);
    // 500 to 100 products, 3 to 1 banners and the loss of the placement are named together in one
    // sentence, in this order.
    PlanFormInput lowered = same;
    lowered.productLimit = QStringLiteral("100");
    lowered.bannerLimit = QStringLiteral("1");
    lowered.featuredStore = false;
    EXPECT_EQ(planLimitLowering(pro, lowered),
              QStringLiteral("Lowering the limits on products, banners, featured placement applies at once to the 19 subscribed stores on Pro."));
    // One subscriber changes the wording to the singular.
    pro.subscriberCount = 1;
    EXPECT_EQ(planLimitLowering(pro, lowered),
              QStringLiteral("Lowering the limits on products, banners, featured placement applies at once to the 1 subscribed store on Pro."));
    // The same lowering binds nobody when no store is on the plan, so there is nothing to ask.
    pro.subscriberCount = 0;
    EXPECT_EQ(planLimitLowering(pro, lowered), std::nullopt);
}

TEST_F(AdminPlanEditorTest, LoweringALimitAsksWithTheStoreCountAndADeclineSendsNothing)
{
    PlanFormPage *form = openForm(card("pro")->findChild<QPushButton *>(QStringLiteral("adminPlanEdit")));
    ASSERT_TRUE(form);
    // Pro has unlimited products in this fixture, so any number is a lowering; the box has to be
    // cleared before the typed 20 counts.
    form->findChild<QCheckBox *>(QStringLiteral("adminPlanProductLimitUnlimited"))->setChecked(false);
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanProductLimit"))->setText(QStringLiteral("20"));
    form->save();
    QDialog *ask = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (ask = confirmDialog()); }));
    EXPECT_EQ(ask->findChild<QLabel *>(QStringLiteral("confirmActionMessage"))->text(),
              u"Lowering the limits on products applies at once to the 15 subscribed stores on Pro.");
    ask->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"))->click();
    testing::spinFor(30);
    EXPECT_TRUE(fake->planWrites.isEmpty());
    EXPECT_EQ(navigator->currentPage(), static_cast<QWidget *>(form));
    // The declined form is still open with its values, so the same save asks again without any
    // retyping.
    form->save();
    ASSERT_TRUE(testing::waitUntil([&] { return (ask = confirmDialog()); }));
    ask->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->planWrites.size() == 1; }));
    EXPECT_EQ(fake->planWrites[0].first, u"update p2");
}

// Saves one edit whose following reload fails, then one whose write fails: the first closes the
// form, the second must leave it open.
TEST_F(AdminPlanEditorTest, AnEditSendsNoTierAndASavedChangeIsReportedEvenWhenTheReloadFails)
{
    PlanFormPage *form = openForm(card("pro")->findChild<QPushButton *>(QStringLiteral("adminPlanEdit")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), u"Edit Pro");
    EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("adminPlanSystem")));
    // An edit offers no field for the tier, in line with the body that leaves it out.
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("adminPlanTier")));
    form->findChild<QLineEdit *>(QStringLiteral("adminPlanName"))->setText(QStringLiteral("Pro Plus"));
    // The title follows the name as it is typed, before anything is saved.
    EXPECT_EQ(form->title(), u"Edit Pro Plus");
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("adminPlanProductLimit"))->isEnabled());
    form->findChild<QCheckBox *>(QStringLiteral("adminPlanProductLimitUnlimited"))->setChecked(false);
    EXPECT_TRUE(form->findChild<QLineEdit *>(QStringLiteral("adminPlanProductLimit"))->isEnabled());
    // From here on the list of plans fails to load, while writes still succeed.
    fake->failPlanList = true;
    form->save();
    // Unlimited products made 50 binds Pro's 15 stores at once: that is asked first.
    QDialog *ask = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (ask = confirmDialog()); }));
    ask->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return !fake->planWrites.isEmpty(); }));
    ASSERT_TRUE(testing::waitUntil([this] { return snackOn(page) == u"Plan updated" || !page->cubit()->state().error; }));
    // The error and the open page are settled only after the submission ends, so the checks below
    // wait for that.
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit()->state().isSubmitting; }));
    ASSERT_EQ(fake->planWrites.size(), 1);
    EXPECT_EQ(fake->planWrites[0].first, u"update p2");
    const QJsonObject body = QJsonDocument::fromJson(fake->planWrites[0].second).object();
    EXPECT_FALSE(body.contains(QStringLiteral("tier")));
    // No number was typed: the field of an unlimited plan holds the default 50, which is sent once
    // the box is cleared.
    EXPECT_EQ(body.value(QStringLiteral("limits")).toObject().value(QStringLiteral("product_limit")).toInt(), 50);
    EXPECT_EQ(page->cubit()->state().error, u"Something went wrong. Please try again.");
    // The change was saved, so the form closes although the reload left an error in the state.
    EXPECT_TRUE(testing::waitUntil([this] { return navigator->currentPage() == page; }));

    fake->failPlanList = false;
    fake->failPlanWrite = true;
    form = openForm(card("pro")->findChild<QPushButton *>(QStringLiteral("adminPlanEdit")));
    // Nothing was changed this time, so no limit is lowered and the save goes straight to the
    // write, which the fake records and then fails.
    form->save();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->planWrites.size() == 2 && !page->cubit()->state().isSubmitting; }));
    // Gives a form that would close by mistake the time to do so.
    testing::spinFor(20);
    EXPECT_EQ(navigator->currentPage(), static_cast<QWidget *>(form));
}

} // namespace
} // namespace zv
