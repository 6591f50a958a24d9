/*
 * Shows the adjustment form for one inventory item and submits it through a cubit the page owns.
 * The form's callback starts the write, and onState() hears each state change and picks out the
 * end of that write. An error is shown and the form stays open for another try; a success is
 * announced through adjusted() and then closes the page. `m_waiting` ties the two halves together:
 * it is set from the submit until its outcome is handled.
 */
#include "feature/inventory/presentation/pages/stock_adjustment_page.h"

#include "core/routing/navigator.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/widgets/stock_adjustment_form.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/unsaved_input.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

StockAdjustmentPage::StockAdjustmentPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                                         InventoryItem inventoryItem, QString userId, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_unique<InventoryCubit>(std::move(repository)))
{
    setObjectName(QStringLiteral("stockAdjustmentPage"));
    // Esc, the back arrow and the rail ask before what was typed here is lost.
    guardUnsavedInput(this);
    auto *bar = new CustomAppBar(QStringLiteral("Stock Adjustment"), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 24);
    m_form = new StockAdjustmentForm(
        std::move(inventoryItem), std::move(userId),
        [this](const StockAdjustment &adjustment) {
            // A second submit while one is under way is ignored.
            if (m_waiting)
                return;
            // The holder keeps the last outcome; cleared here, the next one is this submit's.
            InventoryState cleared = m_cubit->state();
            cleared.submitError.reset();
            cleared.submitSuccess.reset();
            m_cubit->emit(std::move(cleared));
            // Set only after the cleared state is emitted. Were it set earlier, onState() could
            // take that state, which has no error and is not submitting, for a finished success.
            m_waiting = true;
            m_form->setSubmitting(true);
            (void)m_cubit->submitAdjustment(adjustment);
        },
        std::move(services), body);
    bodyColumn->addWidget(m_form);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll, 1);
    connect(m_cubit.get(), &StateHolder::stateChanged, this, [this] { onState(); });
}

StockAdjustmentPage::~StockAdjustmentPage()
{
    m_cubit->close();
}

void StockAdjustmentPage::onState()
{
    const InventoryState &state = m_cubit->state();
    // Passes over changes that are not the end of this page's own submit, including the one that
    // marks the submit as started.
    if (!m_waiting || state.isSubmitting)
        return;
    m_waiting = false;
    m_form->setSubmitting(false);
    if (state.submitError) {
        AppMessage::error(this, *state.submitError);
        return;
    }
    AppMessage::success(this, QStringLiteral("Adjustment submitted"));
    // A receiver of adjusted() may delete the page; the guarded pointer then turns null and no
    // member is touched afterwards.
    QPointer<StockAdjustmentPage> self(this);
    Q_EMIT adjusted();
    if (!self)
        return;
    // Pops with `true` as the result, and only if a navigator holds the page.
    if (Navigator *navigator = Navigator::holding(this))
        navigator->pop(QVariant(true));
}

} // namespace zv
