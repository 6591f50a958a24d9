/*
 * Shows the stock-out form for one stock row in a scroll area under an app bar. The form works on
 * the state holder owned by the page and calls back once the issue is recorded; the page then
 * shows the message, emits recorded() and leaves through its navigator.
 */
#include "feature/inventory/presentation/pages/stock_out_page.h"

#include "core/routing/navigator.h"
#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"
#include "feature/inventory/presentation/widgets/stock_out_form.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/unsaved_input.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

// Unlike the stock-in page this one needs a row, as the item is not optional.
StockOutPage::StockOutPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                           InventoryItem inventoryItem, QWidget *parent)
    : QWidget(parent), m_cubit(std::make_unique<StockOutCubit>(std::move(repository)))
{
    setObjectName(QStringLiteral("stockOutPage"));
    // Esc, the back arrow and the rail ask before what was typed here is lost.
    guardUnsavedInput(this);
    auto *bar = new CustomAppBar(QStringLiteral("Stock Out"), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 24);
    auto onSuccess = [this] {
        AppMessage::success(this, QStringLiteral("Stock-out recorded successfully"));
        // Emitting recorded() can lead to the deletion of the page. Without this guard the lookup
        // of the navigator would then use a dead object.
        QPointer<StockOutPage> self(this);
        Q_EMIT recorded();
        if (!self)
            return;
        // The pop carries true, so that the opener can tell a recorded issue from a page left by
        // the back button.
        if (Navigator *navigator = Navigator::holding(this))
            navigator->pop(QVariant(true));
    };
    bodyColumn->addWidget(new StockOutForm(m_cubit.get(), std::move(inventoryItem), onSuccess, std::move(services), body));
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll, 1);
}

StockOutPage::~StockOutPage()
{
    // The holder is closed before its unique_ptr destroys it.
    m_cubit->close();
}

} // namespace zv
