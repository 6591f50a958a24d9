/*
 * Runs the page that edits the configuration record of one target at a time, customer or seller.
 * The cubit holds the state and the page mirrors it: each stateChanged signal runs render, which
 * picks a loading view, an error view or the form and swaps it in through showContent. Clicks go
 * the other way, as load for a target or save for the form's values, and what they change comes
 * back as a new state.
 */
#include "feature/app_config/presentation/pages/app_config_page.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/app_config/presentation/cubit/app_config_cubit.h"
#include "feature/app_config/presentation/widgets/app_config_form.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {

QPushButton *targetSegment(const QString &text, const QString &name, QWidget *parent)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    // The numbers follow the order of the arguments, not of the rules, so %5 is the last one,
    // onSurface. HexArgb keeps the alpha of the faded colours, which a plain name() drops.
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %5; padding: 6px 16px; }"
                                    " QPushButton:checked { background: %3; font-weight: 600; }"
                                    " QPushButton:disabled { color: %4; }")
                         .arg(s.outline.name(), s.surface.name(), withOpacity(s.primary, 0.2).name(QColor::HexArgb),
                              withOpacity(s.onSurface, 0.45).name(QColor::HexArgb), s.onSurface.name()));
    return b;
}

} // namespace

AppConfigPage::AppConfigPage(std::shared_ptr<AppConfigCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("appConfigPage"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new CustomAppBar(QStringLiteral("App Configuration"), this));

    m_selector = new QWidget(this);
    m_selector->setObjectName(QStringLiteral("appTargetSelector"));
    auto *selectorRow = new QHBoxLayout(m_selector);
    selectorRow->setContentsMargins(16, 12, 16, 4);
    auto *caption = plainLabel(QStringLiteral("App Target"), m_selector);
    caption->setFont(AppTheme::current().font(TextRole::labelLarge));
    m_customer = targetSegment(QStringLiteral("Customer App"), QStringLiteral("targetCustomer"), m_selector);
    m_seller = targetSegment(QStringLiteral("Seller App"), QStringLiteral("targetSeller"), m_selector);
    auto *group = new QButtonGroup(m_selector);
    group->addButton(m_customer);
    group->addButton(m_seller);
    selectorRow->addWidget(caption);
    selectorRow->addSpacing(12);
    selectorRow->addWidget(m_customer);
    selectorRow->addWidget(m_seller);
    selectorRow->addStretch(1);
    root->addWidget(m_selector);

    m_contentHolder = new QVBoxLayout;
    m_contentHolder->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_contentHolder, 1);

    // The click has already moved the check mark when this runs, so a choice that is turned down
    // has to be undone from the state.
    const auto choose = [this](const QString &target) {
        if (m_cubit->state().isBusy() || target == m_cubit->state().appType) {
            render(); // puts the selection back
            return;
        }
        (void)m_cubit->load(target);
    };
    connect(m_customer, &QPushButton::clicked, this, [choose] { choose(appconfig::customerTarget); });
    connect(m_seller, &QPushButton::clicked, this, [choose] { choose(appconfig::sellerTarget); });
    connect(m_cubit.get(), &StateHolder::stateChanged, this, &AppConfigPage::render);

    // Shows the state as it is before the load begins; the signal is connected by now, so the
    // load's own changes reach the page too.
    render();
    (void)m_cubit->load();
}

AppConfigPage::~AppConfigPage()
{
    m_cubit->close();
}

AppConfigPage *AppConfigPage::create(ServiceLocator &locator, QWidget *parent)
{
    return new AppConfigPage(locator.get<AppConfigCubit>(), parent);
}

void AppConfigPage::showContent(QWidget *content)
{
    // The view shown may hold the button whose press brought this state (the error view's retry).
    retireWidget(m_content);
    // The form pointer is kept only when the new view is the form or holds it. Otherwise it is
    // dropped at once, because a QPointer clears itself only when the old form is really deleted.
    if (content != m_form && !(m_form && content->isAncestorOf(m_form)))
        m_form = nullptr;
    m_content = content;
    m_contentHolder->addWidget(content);
}

void AppConfigPage::render()
{
    const AppConfigState &state = m_cubit->state();
    // setChecked does not emit clicked, so this never starts a load. Going from customer to
    // seller, the exclusive group ignores the first call and the second one moves the check mark.
    m_customer->setChecked(state.appType == appconfig::customerTarget);
    m_seller->setChecked(state.appType == appconfig::sellerTarget);
    m_selector->setEnabled(!state.isBusy());

    // Only an empty record gives way to the loading and error views. With a record still held, a
    // failed save leaves the form and its edits on screen; a loaded but empty record also gets the
    // form.
    const bool empty = state.config.isEmpty();
    // Before the first load has started there is nothing to edit either.
    if ((state.status == AppConfigStatus::loading || state.status == AppConfigStatus::initial) && empty) {
        if (m_shown != Shown::loading) {
            m_shown = Shown::loading;
            showContent(new LoadingWidget(std::nullopt, this));
        }
        return;
    }
    if (state.status == AppConfigStatus::error && empty) {
        // Rebuilt for each error state, since the message may differ from the one shown.
        m_shown = Shown::error;
        auto *view = new ErrorView(state.error.value_or(QStringLiteral("Failed to load config")), [this] {
            (void)m_cubit->load(m_cubit->state().appType);
        }, this);
        showContent(view);
        return;
    }
    // A form is built for one target, as only the customer's has the OTP section, so a change of
    // target needs a new one. Otherwise the same form stays and keeps what was typed.
    if (m_shown != Shown::form || !m_form || m_form->target() != state.appType) {
        m_shown = Shown::form;
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("appConfigScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(16, 8, 16, 24);
        m_form = new AppConfigForm(state.appType, [this] { submit(); }, holder);
        m_form->setMaximumWidth(820);
        row->addWidget(m_form);
        // Must come before showContent: it makes the scroll area an ancestor of the form. Without
        // that showContent would clear m_form, and setRecord below would be called on null.
        scroll->setWidget(holder);
        showContent(scroll);
    }
    m_form->setRecord(state.config, state.recordGeneration);
    m_form->setSaveState(state.status == AppConfigStatus::saving, state.canSave());
}

void AppConfigPage::submit()
{
    // Validation comes last because it puts messages under the fields, which a press that cannot
    // save should not do.
    if (!m_form || !m_cubit->state().canSave() || !m_form->validate())
        return;
    json::OrderedObject body = appconfig::buildSaveBody(m_form->values(), m_cubit->state().appType);
    (void)[](AppConfigPage *page, json::OrderedObject toSave) -> Job<> {
        // The page and the body are parameters, not captures: the lambda object is gone after this
        // statement, while parameters live in the coroutine's own frame across the co_await.
        bool saved = false;
        try {
            saved = co_await page->m_cubit->save(std::move(toSave));
        } catch (const JobAbandoned &) {
            // A newer load took the save's place: it did not save.
        }
        if (saved) {
            markInputSaved(page);
            AppMessage::success(page, QStringLiteral("App configuration saved successfully"));
        }
        else
            AppMessage::error(page, page->m_cubit->state().error.value_or(QStringLiteral("Failed to save configuration")));
    }(this, std::move(body));
}

} // namespace zv
