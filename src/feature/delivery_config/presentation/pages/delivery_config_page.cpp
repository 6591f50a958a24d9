/*
 * Shows the delivery settings as a stack of views under an app bar and swaps them as the cubit's
 * state changes. The constructor builds the views, subscribes to the cubit, renders the state it
 * starts with and only then asks for the document. Each state change runs onState(), which picks
 * the loading view, the error view or the form and hands the form the held document. The stack's
 * order matters: the loading view goes in first and the scrolled form second, because the form is
 * later picked by index.
 */
#include "feature/delivery_config/presentation/pages/delivery_config_page.h"

#include "core/di/service_locator.h"
#include "feature/delivery_config/domain/repositories/delivery_config_repository.h"
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"
#include "feature/delivery_config/presentation/pages/delivery_config_form.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDebug>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {
const QString kDeliveryPageTag = QStringLiteral("[DeliveryConfigPage]");
}

DeliveryConfigPage::DeliveryConfigPage(std::shared_ptr<DeliveryConfigRepository> repository, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_shared<DeliveryConfigCubit>(repository))
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("deliveryConfigPage"));
    auto *bar = new CustomAppBar(QStringLiteral("Delivery & COD Configuration"), this);
    bar->setObjectName(QStringLiteral("deliveryConfigAppBar"));

    m_stack = new QStackedWidget(this);
    m_loading = new LoadingWidget(std::nullopt, m_stack);
    m_loading->setObjectName(QStringLiteral("deliveryConfigLoading"));
    m_stack->addWidget(m_loading);
    // The repository is moved from here, so nothing below may use it; the cubit took its own copy
    // in the initialiser list.
    m_form = new DeliveryConfigForm(m_cubit.get(), std::move(repository));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("deliveryConfigScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_form);
    m_stack->addWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);

    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
    // Connecting does not replay the current state, so it is rendered once by hand before the load
    // starts.
    onState();
    (void)m_cubit->load();
}

DeliveryConfigPage::~DeliveryConfigPage()
{
    m_cubit->close();
}

void DeliveryConfigPage::onState()
{
    const DeliveryConfigState &state = m_cubit->state();
    // Both early views need an empty document, so a failed reload with one held still ends at the
    // form.
    const bool empty = state.config.isEmpty();
    auto showError = [this](const QString &text) {
        // The old view's retry button may be what led here.
        if (m_error) {
            // Error views are added behind index 1, so taking one out leaves the form's index
            // unchanged.
            m_stack->removeWidget(m_error);
            retireWidget(m_error);
        }
        m_error = new ErrorView(text, [this] { (void)m_cubit->load(); }, m_stack);
        m_error->setObjectName(QStringLiteral("deliveryConfigError"));
        m_stack->addWidget(m_error);
        m_stack->setCurrentWidget(m_error);
    };
    if ((state.status == DeliveryConfigStatus::loading || state.status == DeliveryConfigStatus::initial) && empty) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.status == DeliveryConfigStatus::error && empty) {
        showError(state.error.value_or(QStringLiteral("Failed to load delivery configuration")));
        return;
    }
    try {
        m_form->setDocument(state.config);
    } catch (const std::exception &e) {
        // A rule of the wrong shape cannot be edited safely; the page says so instead.
        qWarning().noquote() << kDeliveryPageTag << "unreadable document:" << QString::fromUtf8(e.what());
        showError(QStringLiteral("Failed to load delivery configuration"));
        return;
    }
    // Reached only when setDocument() did not throw.
    m_stack->setCurrentIndex(1);
}

DeliveryConfigPage *DeliveryConfigPage::fromRegistry(QWidget *parent)
{
    return new DeliveryConfigPage(sl().get<DeliveryConfigRepository>(), parent);
}

} // namespace zv
