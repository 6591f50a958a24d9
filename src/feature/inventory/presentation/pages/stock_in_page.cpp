/*
 * Puts the stock-in form in a scroll area under an app bar and reacts when a receipt was recorded.
 * The page owns the state holder and lends it to the form; the form's success callback then shows
 * a message, emits recorded() and pops the page, in that order.
 */
#include "feature/inventory/presentation/pages/stock_in_page.h"

#include "core/routing/navigator.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"
#include "feature/inventory/presentation/widgets/stock_in_form.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/unsaved_input.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

StockInPage::StockInPage(std::shared_ptr<InventoryRepository> repository, StockFormServices services,
                         std::optional<InventoryItem> inventoryItem, std::optional<QString> productId,
                         QWidget *parent)
    : QWidget(parent), m_cubit(std::make_unique<StockInCubit>(std::move(repository)))
{
    setObjectName(QStringLiteral("stockInPage"));
    // Esc, the back arrow and the rail ask before what was typed here is lost.
    guardUnsavedInput(this);
    auto *bar = new CustomAppBar(QStringLiteral("Stock In"), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 24);

    StockInFormArgs args;
    // Both may be empty; the page passes them to the form as they are.
    args.inventoryItem = std::move(inventoryItem);
    args.productId = std::move(productId);
    args.autoSelectWarehouse = false;
    args.onSuccess = [this](const InventoryItem &) {
        AppMessage::success(this, QStringLiteral("Stock-in recorded successfully"));
        // A receiver of recorded() may delete this page, so the pointer is checked before any
        // member is used again.
        QPointer<StockInPage> self(this);
        Q_EMIT recorded();
        if (!self)
            return;
        // Shown outside a navigator, the page stays open and recorded() is the only notice of the
        // success.
        if (Navigator *navigator = Navigator::holding(this))
            navigator->pop(QVariant(true));
    };
    // The form gets a plain pointer, since the page keeps the holder for as long as it lives.
    m_form = new StockInForm(m_cubit.get(), std::move(args), std::move(services), body);
    bodyColumn->addWidget(m_form);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll, 1);
}

StockInPage::~StockInPage()
{
    // Closed while the form still exists: the children are deleted only later, in the QWidget
    // destructor.
    m_cubit->close();
}

} // namespace zv
