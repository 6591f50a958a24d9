/*
 * Lets administrators list, create, edit and delete subscription plans through two pages that
 * share one AdminPlanEditorCubit. The list page creates the cubit, redraws in render() on every
 * state change, and shows the plans as cards under a refreshable scroll area. Card buttons and the
 * floating button lead to the form page, pushed on the Navigator, or to a delete confirmation. The
 * form gathers its widgets into a PlanFormInput, validates it, asks first when limits are lowered,
 * and saves through the cubit. Pages can close during an await, so the coroutines hold them by
 * QPointer and test it before touching them again.
 */
#include "feature/subscription/presentation/pages/admin_plan_editor_page.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "core/utils/job.h"
#include "feature/subscription/data/models/admin_subscription_models.h"
#include "feature/subscription/presentation/cubit/admin_plan_editor_cubit.h"
#include "feature/subscription/presentation/widgets/plan_form.h"
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/unsaved_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

const QString kPlanEditorTag = QStringLiteral("[AdminPlanEditor]");
// Matches the #C62828 written out in the delete buttons' style sheets; a change of colour has to
// be made in each place.
const QColor kPlanEditorRed(0xC6, 0x28, 0x28);

QLabel *planEditorLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr, bool bold = false)
{
    auto *label = plainLabel(text, PlainLook{role, std::nullopt, bold ? 700 : 400, true}, parent);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

// Shown on the page when it is on a window, else once it is placed.
void planEditorSnack(QWidget *page, const QString &text, int durationMs = SnackBar::defaultDurationMs)
{
    // window() returns the widget itself while it has no parent window around it. The zero timer
    // fires once control is back in the event loop, when the code that is building the page has
    // had its chance to place it. The page is also the timer's context, so deleting the page
    // cancels the call.
    if (page->window() == page) {
        QPointer<QWidget> guard(page);
        QTimer::singleShot(0, page, [guard, text, durationMs] {
            if (guard)
                SnackBar::show(guard, text, durationMs);
        });
        return;
    }
    SnackBar::show(page, text, durationMs);
}

// Asks before a plan is deleted; a plan with subscribers is only explained, never offered.
class PlanEditorDeleteDialog final : public QDialog {
public:
    PlanEditorDeleteDialog(QWidget *parent, const AdminPlanConfig &plan) : QDialog(parent)
    {
        setObjectName(QStringLiteral("adminPlanDeleteDialog"));
        // The dialog deletes itself on closing, so whoever opens it must not keep a plain pointer
        // to it.
        setAttribute(Qt::WA_DeleteOnClose);
        setModal(true);
        setMinimumWidth(380);
        const QString title = QStringLiteral("Delete ") + plan.name + u'?';
        setWindowTitle(title);
        auto *c = new QVBoxLayout(this);
        c->setContentsMargins(24, 20, 24, 16);
        c->setSpacing(12);
        auto *titleLabel = planEditorLabel(title, TextRole::titleLarge, this, "adminPlanDeleteTitle");
        titleLabel->setProperty("role", QStringLiteral("dialogTitle"));
        c->addWidget(titleLabel);
        const bool blocked = plan.subscriberCount >= 1;
        c->addWidget(planEditorLabel(blocked ? QStringLiteral("This tier has %1 subscriber(s) and cannot be deleted.").arg(plan.subscriberCount)
                                             : QStringLiteral("This custom tier will be removed."),
                                     TextRole::bodyMedium, this, "adminPlanDeleteText"));
        auto *row = new QHBoxLayout;
        row->addStretch();
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("adminPlanDeleteCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(cancel);
        if (!blocked) {
            auto *remove = new QPushButton(QStringLiteral("Delete"), this);
            remove->setObjectName(QStringLiteral("adminPlanDeleteConfirm"));
            remove->setStyleSheet(QStringLiteral("QPushButton { background: #C62828; color: white; border: none; border-radius: 10px; "
                                                 "padding: 8px 16px; font-weight: 600; }"));
            connect(remove, &QPushButton::clicked, this, &QDialog::accept);
            row->addWidget(remove);
        } else {
            // Cancel is then the only button, and making it the default lets Enter close the
            // dialog.
            cancel->setDefault(true);
        }
        c->addLayout(row);
    }
};

QWidget *planEditorFigure(const QString &label, const QString &value, QWidget *parent)
{
    auto *chip = plainLabel(parent);
    chip->setObjectName(QStringLiteral("adminPlanFigure"));
    chip->setTextFormat(Qt::RichText);
    // The label is rich text, so both parts are escaped first: an analytics level containing "<"
    // is shown as typed and not read as markup. "Banners" with "5" becomes
    // "Banners&nbsp;&nbsp;<b>5</b>".
    chip->setText(label.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;<b>") + value.toHtmlEscaped() + QStringLiteral("</b>"));
    // Carries the same words without markup, such as "Banners  5" with two plain spaces, so the
    // figure can be read from the widget without parsing HTML.
    chip->setProperty("figure", QString(label + QStringLiteral("  ") + value));
    chip->setFont(AppTheme::current().font(TextRole::labelSmall));
    chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 13); border-radius: 8px; padding: 3px 8px; }"));
    return chip;
}

QLabel *planEditorSection(const QString &text, QWidget *parent)
{
    auto *label = planEditorLabel(text.toUpper(), TextRole::labelMedium, parent, "adminPlanSection", true);
    QFont f = label->font();
    // AbsoluteSpacing adds 1.2 pixels between letters rather than a percentage. font() returned a
    // copy, so the change shows only after the setFont() below.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().primaryText().name()));
    return label;
}

} // namespace

// The widget pointers here only borrow: Qt's parent tree owns the widgets and the cubit.
// `refreshing` tells a refresh the user asked for from the page's own first load, `lastError`
// keeps one error from being announced on every state, and `shownPlans` holds the keys the present
// cards were built from.
struct AdminPlanEditorPage::Private {
    AdminPlanEditorPage *page = nullptr;
    AdminPlanEditorCubit *cubit = nullptr;
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    bool refreshing = false;
    QWidget *loading = nullptr;
    QWidget *body = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *cards = nullptr;
    QPushButton *fab = nullptr;
    std::optional<QString> lastError;
    QList<QString> shownPlans;

    void render();
    // The button floats outside every layout, so it is placed by hand, 24 pixels from the right
    // and bottom edges. On a page of 400 by 800 a button of 120 by 48 goes to x = 400 - 120 - 24 =
    // 256 and y = 800 - 48 - 24 = 728. raise() keeps it above the scroll area.
    void placeFab()
    {
        fab->move(page->width() - fab->width() - 24, page->height() - fab->height() - 24);
        fab->raise();
    }
    QWidget *card(const AdminPlanConfig &plan, QWidget *parent);
    void openForm(const std::optional<AdminPlanConfig> &plan);
    void confirmDelete(const AdminPlanConfig &plan);
};

AdminPlanEditorPage::AdminPlanEditorPage(std::shared_ptr<AdminSubscriptionRepository> repository, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("adminPlanEditor"));
    Private *d = m_d.get();
    d->page = this;
    d->cubit = new AdminPlanEditorCubit(std::move(repository), this);
    auto *bar = new CustomAppBar(QStringLiteral("Subscription Plans"), this);
    d->loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(d->loading);
    loadingLayout->addWidget(new ArcSpinner(36, 3, 270, 900, d->loading), 0, Qt::AlignCenter);
    d->scroll = new QScrollArea;
    d->scroll->setWidgetResizable(true);
    d->scroll->setFrameShape(QFrame::NoFrame);
    d->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(16, 16, 16, 96); // room under the last card for the floating button
    c->setSpacing(12);
    c->addWidget(planEditorLabel(
        QStringLiteral("Edit pricing, limits and benefits. Changes apply instantly to enforcement across all stores."),
        TextRole::bodyMedium, content, "adminPlanNote"));
    d->cards = new QVBoxLayout;
    d->cards->setSpacing(12);
    c->addLayout(d->cards);
    c->addStretch();
    d->scroll->setWidget(content);
    d->body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(d->body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *refresher = new EasyRefresher(d->controller, d->scroll, d->body);
    // The list has no further pages to fetch by scrolling, only a refresh.
    refresher->setHasMore(false);
    refresher->setOnRefresh([d] {
        // Raised before load() is called: render() ends the refresh at the first state that is no
        // longer loading, and does so only while this flag is up.
        d->refreshing = true;
        (void)d->cubit->load();
    });
    bodyLayout->addWidget(refresher);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    // The spinner and the body take the same stretch because render() shows exactly one of them at
    // a time.
    column->addWidget(d->loading, 1);
    column->addWidget(d->body, 1);

    d->fab = new QPushButton(QStringLiteral("New tier"), this);
    d->fab->setObjectName(QStringLiteral("adminPlanNew"));
    d->fab->setIcon(SvgIcon::icon(QStringLiteral("add"), Qt::white, 20));
    d->fab->setMinimumHeight(48);
    d->fab->setCursor(Qt::PointingHandCursor);
    d->fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; padding: 10px 20px; "
                                         "font-weight: 600; }")
                              .arg(AppTheme::current().scheme().primary.darker(115).name()));
    // No layout will size this button, so it takes its size from its own hint here, after text,
    // icon and style are set. placeFab() computes the position from that size.
    d->fab->adjustSize();
    connect(d->fab, &QPushButton::clicked, this, [d] { d->openForm(std::nullopt); });
    // Connected before load() so that its first emission is not missed. The direct render() call
    // sets up the view for the initial state and touches the button, the cards and both panels, so
    // all of them must exist by this point.
    connect(d->cubit, &StateHolder::stateChanged, this, [d] { d->render(); });
    d->render();
    (void)d->cubit->load();
}

AdminPlanEditorPage::~AdminPlanEditorPage()
{
    // The cubit is a child object and is deleted only by the QWidget base destructor, after m_d is
    // already gone. Both are therefore shut down here, while the Private that the state handler
    // reads still exists.
    m_d->controller->dispose();
    m_d->cubit->close();
}

AdminPlanEditorCubit *AdminPlanEditorPage::cubit() const
{
    return m_d->cubit;
}

void AdminPlanEditorPage::resizeEvent(QResizeEvent *event)
{
    // The floating button has no layout to move it, so each change of size has to place it again.
    QWidget::resizeEvent(event);
    m_d->placeFab();
}

void AdminPlanEditorPage::Private::render()
{
    const AdminPlanEditorState &state = cubit->state();
    // Loading states pass through without ending the refresh; the first state after them completes
    // it, and clearing the flag makes sure this happens once per refresh.
    if (refreshing && !state.isLoading) {
        refreshing = false;
        controller->refreshCompleted(true);
    }
    // The spinner replaces the page only while there is nothing to show. A reload with plans on
    // screen leaves them there, and a first load that fails brings up the body with its note and
    // no cards.
    const bool blank = state.isLoading && state.plans.isEmpty();
    loading->setVisible(blank);
    body->setVisible(!blank);
    placeFab();
    QList<QString> keys;
    for (const AdminPlanConfig &p : state.plans)
        keys.append(p.id + u'|' + p.name + u'|' + QString::number(p.monthlyPriceCents) + u'|' + QString::number(p.subscriberCount) +
                    u'|' + (p.isActive ? u'1' : u'0') + u'|' + p.tagline + u'|' + QString::number(p.limits.bannerLimit) + u'|' +
                    QString::number(p.limits.productLimit.value_or(-1)) + u'|' +
                    QString::number(p.limits.followerNotificationsPerMonth.value_or(-1)) + u'|' + p.limits.analytics);
    // Compares content and order together. A state that only turns loading on or off gives the
    // same keys, so the cards and the button focus within them are left alone.
    if (keys != shownPlans) {
        shownPlans = keys;
        // A card's own button may have brought this state: the cards are retired, not deleted under it.
        clearLayout(cards);
        for (const AdminPlanConfig &plan : state.plans)
            cards->addWidget(card(plan, scroll->widget()));
    }
    if (state.error && state.error != lastError)
        planEditorSnack(page, *state.error);
    // Stored on every render, also when there is no error. States that repeat an error announce it
    // once, but after a state without an error the same text counts as new and is shown again.
    lastError = state.error;
}

QWidget *AdminPlanEditorPage::Private::card(const AdminPlanConfig &plan, QWidget *parent)
{
    auto *card = new subadmin::GlassCard(parent);
    card->setObjectName(QStringLiteral("adminPlanCard"));
    card->setProperty("tier", plan.tier);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new subadmin::TierBadge(plan.tier, plan.name, card));
    // An inactive plan borrows the look of the "expired" subscription status; active plans carry
    // no status badge.
    if (!plan.isActive)
        head->addWidget(new subadmin::StatusBadge(QStringLiteral("expired"), card));
    head->addStretch();
    head->addWidget(planEditorLabel(subadmin::fmtMoney(plan.monthlyPriceCents) + QStringLiteral("/mo"), TextRole::titleMedium, card,
                                    "adminPlanPrice", true));
    card->column()->addLayout(head);
    if (!plan.tagline.isEmpty()) {
        auto *tagline = planEditorLabel(plan.tagline, TextRole::bodySmall, card, "adminPlanTagline");
        tagline->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
        card->column()->addWidget(tagline);
    }
    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    // The product and notification limits are optional values and go through limitLabel(), which
    // takes the absent case too. The banner limit is a plain number and is only formatted.
    figures->addWidget(planEditorFigure(QStringLiteral("Products"), subadmin::limitLabel(plan.limits.productLimit), card));
    figures->addWidget(planEditorFigure(QStringLiteral("Notifs/mo"), subadmin::limitLabel(plan.limits.followerNotificationsPerMonth), card));
    figures->addWidget(planEditorFigure(QStringLiteral("Banners"), subadmin::fmtInt(plan.limits.bannerLimit), card));
    figures->addWidget(planEditorFigure(QStringLiteral("Analytics"), plan.limits.analytics, card));
    figures->addWidget(planEditorFigure(QStringLiteral("Subscribers"), subadmin::fmtInt(plan.subscriberCount), card));
    figures->addStretch();
    card->column()->addLayout(figures);
    auto *actions = new QHBoxLayout;
    // System plans get no Delete button at all, so for them confirmDelete() cannot be reached from
    // a card.
    if (!plan.isSystem) {
        auto *remove = new QPushButton(QStringLiteral("Delete"), card);
        remove->setObjectName(QStringLiteral("adminPlanDelete"));
        remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), kPlanEditorRed, 18));
        remove->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; background: transparent; border: none; padding: 6px 10px; }"));
        // The lambda holds its own copy of the plan, because the state's list that render() walks
        // is replaced by later states. The page, not the card, is the context, as `this` is the
        // page's Private.
        connect(remove, &QPushButton::clicked, page, [this, plan] { confirmDelete(plan); });
        actions->addWidget(remove);
    }
    actions->addStretch();
    auto *edit = new QPushButton(QStringLiteral("Edit"), card);
    edit->setObjectName(QStringLiteral("adminPlanEdit"));
    edit->setIcon(SvgIcon::icon(QStringLiteral("edit"), AppTheme::current().scheme().onSecondaryContainer, 18));
    edit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; padding: 6px 14px; }")
                            .arg(AppTheme::current().scheme().secondaryContainer.name(), AppTheme::current().scheme().onSecondaryContainer.name()));
    connect(edit, &QPushButton::clicked, page, [this, plan] { openForm(plan); });
    actions->addWidget(edit);
    card->column()->addLayout(actions);
    return card;
}

void AdminPlanEditorPage::Private::openForm(const std::optional<AdminPlanConfig> &plan)
{
    // Without a Navigator around the page there is nowhere to push the form, so it is not even
    // built. The check has to come first, since the form is created without a parent and would
    // otherwise be left without an owner.
    Navigator *navigator = Navigator::holding(page);
    if (!navigator)
        return;
    // The form copies the plan in its constructor, so this pointer has to be valid only during the
    // call. Null means a new tier.
    auto *form = new PlanFormPage(cubit, plan ? &*plan : nullptr);
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine's frame, while captures would vanish with the lambda object when
    // openForm() returns, long before the pushed page is done.
    auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<> {
        co_await on->pushPage(pushed, RouteSettings{QStringLiteral("/subscription-plan-form"), {}});
    };
    detach(run(navigator, form), kPlanEditorTag);
}

void AdminPlanEditorPage::Private::confirmDelete(const AdminPlanConfig &plan)
{
    // A tier with subscribers cannot go: its dialog only says so. Any other asks through the one
    // confirmation.
    if (plan.subscriberCount >= 1) {
        (void)openDialog(new PlanEditorDeleteDialog(page, plan));
        return;
    }
    // Id and name travel as by-value parameters, so they stay valid through the awaits even if a
    // new state retires the card whose button started this.
    auto run = [](QPointer<AdminPlanEditorPage> editor, QString id, QString name) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Delete ") + name + u'?';
        ask.message = QStringLiteral("This custom tier will be removed.");
        ask.confirmText = QStringLiteral("Delete");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(editor, ask);
        // The page may have been closed while the question was open. It is tested after each
        // await, here before its cubit is used and below before the message is shown on it.
        if (!answer.confirmed || !editor)
            co_return;
        const bool done = co_await editor->cubit()->deletePlan(id);
        if (done && editor)
            planEditorSnack(editor, QStringLiteral("Plan deleted"), 4000);
    };
    (void)run(QPointer<AdminPlanEditorPage>(page), plan.id, plan.name);
}

// An absent `plan` marks a new tier, and isNew() rests on that alone. `tier` stays null while an
// existing plan is edited, because its key is then shown as a label. `errors` and `fields` share
// their keys, which pair each message line with the editor it speaks about. The cubit belongs to
// the list page, so it is held by a QPointer that turns null when that page goes.
struct PlanFormPage::Private {
    PlanFormPage *page = nullptr;
    QPointer<AdminPlanEditorCubit> cubit;
    std::optional<AdminPlanConfig> plan;
    CustomAppBar *bar = nullptr;
    QLineEdit *tier = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *nameKm = nullptr;
    QLineEdit *tagline = nullptr;
    QLineEdit *monthly = nullptr;
    QLineEdit *yearly = nullptr;
    QLineEdit *productLimit = nullptr;
    QCheckBox *unlimitedProducts = nullptr;
    QLineEdit *notificationLimit = nullptr;
    QCheckBox *unlimitedNotifications = nullptr;
    QLineEdit *bannerLimit = nullptr;
    QComboBox *analytics = nullptr;
    QComboBox *support = nullptr;
    QCheckBox *analyticsExport = nullptr;
    QCheckBox *featured = nullptr;
    QPlainTextEdit *highlights = nullptr;
    QLineEdit *sortOrder = nullptr;
    QCheckBox *active = nullptr;
    QHash<QString, QLabel *> errors;
    QHash<QString, QWidget *> fields;

    bool isNew() const { return !plan; }
    PlanFormInput input() const;
    void showErrors(const PlanFormErrors &e);
    void retitle();
};

// Texts are taken exactly as typed; checking and conversion are left to validatePlanForm() and
// planFormBody(). A limit's text is passed on even when its unlimited box is ticked, with the
// box's state beside it.
PlanFormInput PlanFormPage::Private::input() const
{
    PlanFormInput in;
    // Only a new tier has an editor for the slug. For an existing plan the stored key is used, so
    // editing can never change it.
    in.tier = tier ? tier->text() : plan->tier;
    in.name = name->text();
    in.nameKm = nameKm->text();
    in.tagline = tagline->text();
    in.monthly = monthly->text();
    in.yearly = yearly->text();
    in.unlimitedProducts = unlimitedProducts->isChecked();
    in.productLimit = productLimit->text();
    in.unlimitedNotifications = unlimitedNotifications->isChecked();
    in.notificationLimit = notificationLimit->text();
    in.bannerLimit = bannerLimit->text();
    in.analytics = analytics->currentText();
    in.support = support->currentText();
    in.analyticsExport = analyticsExport->isChecked();
    in.featuredStore = featured->isChecked();
    in.highlights = highlights->toPlainText();
    in.sortOrder = sortOrder->text();
    in.active = active->isChecked();
    return in;
}

void PlanFormPage::Private::showErrors(const PlanFormErrors &e)
{
    // Every problem at once, in the form's order; the first (a yearly price at the foot, say) is
    // brought into view with the focus.
    QList<FormProblem> problems;
    const auto add = [this, &problems](const char *key, const std::optional<QString> &message) {
        // A key without a message line is passed over, as "tier" is while an existing plan is
        // edited. With a problem in the name and one in the yearly price the list gets two
        // entries, the name first, because the add() calls below follow the form from top to
        // bottom.
        if (QLabel *label = errors.value(QLatin1String(key)); label && message)
            problems.append({fields.value(QLatin1String(key)), label, *message});
    };
    add("tier", e.tier);
    add("name", e.name);
    add("monthly", e.monthly);
    add("yearly", e.yearly);
    add("productLimit", e.productLimit);
    add("notificationLimit", e.notificationLimit);
    add("bannerLimit", e.bannerLimit);
    add("sortOrder", e.sortOrder);
    showFormProblems(errors.values(), problems);
}

void PlanFormPage::Private::retitle()
{
    // When editing, the title follows the name field as it is typed, not the stored name.
    bar->setTitle(isNew() ? QStringLiteral("New tier") : QStringLiteral("Edit ") + name->text());
}

PlanFormPage::PlanFormPage(AdminPlanEditorCubit *cubit, const AdminPlanConfig *plan, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("adminPlanForm"));
    // Esc, the back arrow and the rail ask before what was typed here is lost.
    guardUnsavedInput(this);
    Private *d = m_d.get();
    d->page = this;
    d->cubit = cubit;
    // Copied, because the caller's plan need not outlive this constructor, while save() needs the
    // original for its id and for comparing limits.
    if (plan)
        d->plan = *plan;
    // Gives the starting values in both cases; a null plan is passed on for a new tier.
    const PlanFormInput start = PlanFormInput::of(plan);
    d->bar = new CustomAppBar(QString(), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(16, 16, 16, 24);
    c->setSpacing(6);
    const auto error = [&](const char *key) {
        // Its place is kept while empty: nothing under it moves as messages come and go.
        auto *label = formMessageLine(content, QStringLiteral("adminPlanFieldError"));
        label->setProperty("field", QLatin1String(key));
        d->errors.insert(QLatin1String(key), label);
        return label;
    };
    // The validators only restrict which characters can be typed, matched against the whole text.
    // "12a" is refused in both kinds, but "1.2.3" gets through the first, and an empty field
    // passes both, so whether a text is a usable number is decided in save() by
    // validatePlanForm().
    static const QRegularExpression numberChars(QStringLiteral("[0-9.]*"));
    static const QRegularExpression digitChars(QStringLiteral("[0-9]*"));
    // `numeric` selects the validator: 0 accepts any text, 1 digits and dots, 2 digits only. With
    // a null `errorKey` the field gets no message line and no entry in `fields`, so it can never
    // be reported by showErrors(). The lambda captures the constructor's locals by reference and
    // must not be kept beyond it.
    const auto field = [&](const QString &label, const QString &value, const char *objectName, const char *errorKey, int numeric,
                           QVBoxLayout *into) {
        into->addWidget(planEditorLabel(label, TextRole::labelLarge, content));
        auto *edit = new QLineEdit(value, content);
        edit->setObjectName(QLatin1String(objectName));
        if (numeric == 1)
            edit->setValidator(new QRegularExpressionValidator(numberChars, edit));
        else if (numeric == 2)
            edit->setValidator(new QRegularExpressionValidator(digitChars, edit));
        into->addWidget(edit);
        if (errorKey) {
            into->addWidget(error(errorKey));
            d->fields.insert(QLatin1String(errorKey), edit);
        }
        return edit;
    };
    if (d->isNew()) {
        d->tier = field(QStringLiteral("Tier slug (e.g. \"enterprise\")"), start.tier, "adminPlanTier", "tier", 0, c);
    } else {
        // `plan` is not null in this branch, since isNew() is false only when one was passed in.
        c->addWidget(planEditorLabel(QStringLiteral("Tier key"), TextRole::labelLarge, content));
        auto *row = new QHBoxLayout;
        auto *key = planEditorLabel(plan->tier, TextRole::bodyLarge, content, "adminPlanTierKey", true);
        key->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 13); border-radius: 8px; padding: 8px 10px; }"));
        row->addWidget(key, 1);
        if (plan->isSystem) {
            auto *system = planEditorLabel(QStringLiteral("(system tier)"), TextRole::bodySmall, content, "adminPlanSystem");
            system->setStyleSheet(QStringLiteral("color: #757575;"));
            row->addWidget(system);
        }
        c->addLayout(row);
    }
    d->name = field(QStringLiteral("Display name"), start.name, "adminPlanName", "name", 0, c);
    d->nameKm = field(QStringLiteral("Khmer name (optional)"), start.nameKm, "adminPlanNameKm", nullptr, 0, c);
    d->tagline = field(QStringLiteral("Tagline"), start.tagline, "adminPlanTagline", nullptr, 0, c);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(12);
    // Each price has a column of its own, so a message under one stays beneath its field and does
    // not push the other down.
    auto *monthlyColumn = new QVBoxLayout;
    auto *yearlyColumn = new QVBoxLayout;
    d->monthly = field(QStringLiteral("Monthly price (USD)"), start.monthly, "adminPlanMonthly", "monthly", 1, monthlyColumn);
    d->yearly = field(QStringLiteral("Yearly price (USD)"), start.yearly, "adminPlanYearly", "yearly", 1, yearlyColumn);
    prices->addLayout(monthlyColumn, 1);
    prices->addLayout(yearlyColumn, 1);
    c->addLayout(prices);
    c->addSpacing(10);
    c->addWidget(planEditorSection(QStringLiteral("Feature limits"), content));
    // Adds a number field with an "unlimited" box beside it and hands back both, the editor as the
    // result and the box through `flag`. The box is named after the editor:
    // "adminPlanProductLimit" gives "adminPlanProductLimitUnlimited".
    const auto limitRow = [&](const QString &label, const QString &value, bool unlimited, const char *objectName, const char *errorKey,
                              QCheckBox **flag) {
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        auto *edit = field(label, value, objectName, errorKey, 2, left);
        row->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        auto *mark = planEditorLabel(QStringLiteral("∞"), TextRole::titleMedium, content);
        mark->setAlignment(Qt::AlignCenter);
        right->addWidget(mark);
        auto *box = new QCheckBox(content);
        box->setObjectName(QLatin1String(objectName) + QStringLiteral("Unlimited"));
        box->setChecked(unlimited);
        right->addWidget(box, 0, Qt::AlignCenter);
        row->addLayout(right);
        // toggled fires only on later changes, so the editor's starting state is set by hand.
        // Ticking the box disables the editor without clearing it, and the old number is there
        // again when the box is unticked.
        edit->setEnabled(!unlimited);
        QObject::connect(box, &QCheckBox::toggled, edit, [edit](bool on) { edit->setEnabled(!on); });
        *flag = box;
        c->addLayout(row);
        return edit;
    };
    d->productLimit = limitRow(QStringLiteral("Product limit"), start.productLimit, start.unlimitedProducts, "adminPlanProductLimit",
                               "productLimit", &d->unlimitedProducts);
    d->notificationLimit = limitRow(QStringLiteral("Follower notifications / month"), start.notificationLimit, start.unlimitedNotifications,
                                    "adminPlanNotificationLimit", "notificationLimit", &d->unlimitedNotifications);
    d->bannerLimit = field(QStringLiteral("Banner limit"), start.bannerLimit, "adminPlanBannerLimit", "bannerLimit", 1, c);
    const auto combo = [&](const QString &label, const QStringList &items, const QString &value, const char *objectName) {
        c->addWidget(planEditorLabel(label, TextRole::labelLarge, content));
        auto *box = new QComboBox(content);
        box->setObjectName(QLatin1String(objectName));
        box->addItems(items);
        // A stored level outside the fixed choices is added as one more item. setCurrentText() on
        // a box that is not editable ignores unknown text, so without this the first choice would
        // be selected and saved in place of the plan's own value.
        if (!items.contains(value))
            box->addItem(value);
        box->setCurrentText(value);
        c->addWidget(box);
        return box;
    };
    d->analytics = combo(QStringLiteral("Analytics level"), {QStringLiteral("basic"), QStringLiteral("advanced"), QStringLiteral("full")},
                         start.analytics, "adminPlanAnalytics");
    d->support = combo(QStringLiteral("Support level"), {QStringLiteral("email"), QStringLiteral("chat"), QStringLiteral("priority")},
                       start.support, "adminPlanSupport");
    const auto toggle = [&](const QString &label, bool on, const char *objectName) {
        auto *box = new QCheckBox(label, content);
        box->setObjectName(QLatin1String(objectName));
        box->setChecked(on);
        c->addWidget(box);
        return box;
    };
    d->analyticsExport = toggle(QStringLiteral("Analytics CSV export"), start.analyticsExport, "adminPlanExport");
    d->featured = toggle(QStringLiteral("Featured store placement"), start.featuredStore, "adminPlanFeatured");
    c->addSpacing(10);
    c->addWidget(planEditorSection(QStringLiteral("Marketing"), content));
    c->addWidget(planEditorLabel(QStringLiteral("Highlights (one per line)"), TextRole::labelLarge, content));
    d->highlights = new QPlainTextEdit(start.highlights, content);
    d->highlights->setObjectName(QStringLiteral("adminPlanHighlights"));
    // Tab moves on to the next field as elsewhere in the form, instead of putting a tab character
    // into a highlight.
    d->highlights->setTabChangesFocus(true);
    // Room for five lines plus 18 pixels for frame and margins: at a line spacing of 16 that makes
    // 5 * 16 + 18 = 98 pixels. Longer text scrolls inside the box.
    d->highlights->setFixedHeight(5 * d->highlights->fontMetrics().lineSpacing() + 18);
    c->addWidget(d->highlights);
    d->sortOrder = field(QStringLiteral("Sort order"), start.sortOrder, "adminPlanSortOrder", "sortOrder", 1, c);
    d->active = toggle(QStringLiteral("Active (sellable)"), start.active, "adminPlanActive");
    c->addSpacing(12);
    auto *save = new QPushButton(d->isNew() ? QStringLiteral("Create tier") : QStringLiteral("Save changes"), content);
    save->setObjectName(QStringLiteral("adminPlanSave"));
    save->setProperty("variant", QStringLiteral("filled"));
    save->setMinimumHeight(46);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    c->addWidget(save);
    c->addStretch();
    scroll->setWidget(content);
    // Enter in any single-line field saves the form. The search covers the fields that exist at
    // this moment, so a field added to the form has to be created above this loop.
    for (QLineEdit *edit : content->findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::returnPressed, this, [this] { this->save(); });
    connect(d->name, &QLineEdit::textChanged, this, [d] { d->retitle(); });
    // The bar was created with an empty title and textChanged has not fired yet, so the first
    // title is set by hand.
    d->retitle();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d->bar);
    column->addWidget(scroll, 1);
}

// Defined here rather than in the header because unique_ptr needs the complete Private type to
// delete it.
PlanFormPage::~PlanFormPage() = default;

QString PlanFormPage::title() const
{
    return m_d->bar->title();
}

void PlanFormPage::save()
{
    Private *d = m_d.get();
    const PlanFormInput in = d->input();
    const PlanFormErrors errors = validatePlanForm(in, d->isNew());
    d->showErrors(errors);
    // With problems found, the form stays open and nothing is sent. The same happens when the list
    // page has gone and taken the cubit with it.
    if (!errors.ok() || !d->cubit)
        return;
    const json::OrderedObject body = planFormBody(in, d->isNew());
    // Stays empty for a new tier, so the same savePlan() call covers both creating and updating.
    const std::optional<QString> id = d->plan ? std::optional<QString>(d->plan->id) : std::nullopt;
    const QString done = d->isNew() ? QStringLiteral("Plan created") : QStringLiteral("Plan updated");
    // Lowered limits bind the plan's stores at once: the count is said before it is saved.
    std::optional<ConfirmRequest> ask;
    if (d->plan) {
        // Compares the stored plan with the input and gives a text only when a limit goes down;
        // otherwise `ask` stays empty and saving starts without a question. A new tier has no
        // earlier limits to compare.
        if (const std::optional<QString> lowering = planLimitLowering(*d->plan, in)) {
            ask = ConfirmRequest{};
            ask->title = QStringLiteral("Lower the plan's limits?");
            ask->message = *lowering;
            ask->confirmText = QStringLiteral("Save changes");
        }
    }
    // Bound to the editor's holder: the form may go first, and is looked at only if still there.
    auto run = [](AdminPlanEditorCubit *holder, QPointer<PlanFormPage> form, json::OrderedObject planBody,
                  std::optional<QString> planId, QString message, std::optional<ConfirmRequest> question) -> Job<> {
        if (question) {
            const ConfirmAnswer answer = co_await confirmAction(form, *question);
            // Declining keeps the form open with everything typed. If the form was closed while
            // the question stood, the plan is not saved either.
            if (!answer.confirmed || !form)
                co_return;
        }
        const bool saved = co_await holder->savePlan(planBody, planId);
        // After a failed save the form stays open, so the input can be corrected and sent again.
        // If the form has gone in the meantime, there is no page left to remove.
        if (!saved || !form)
            co_return;
        // The order matters: the navigator is found through the form, so it is looked up before
        // the form is removed, and currentPage() is read after the removal, when it no longer
        // names the form. The message then appears on the page the user returns to.
        Navigator *navigator = Navigator::holding(form);
        if (navigator)
            navigator->removePage(form);
        QWidget *below = navigator ? navigator->currentPage() : nullptr;
        if (below)
            SnackBar::show(below, message);
    };
    (void)run(d->cubit, this, body, id, done, std::move(ask));
}

} // namespace zv
