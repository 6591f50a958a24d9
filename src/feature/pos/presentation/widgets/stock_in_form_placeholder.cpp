/*
 * Fills the widget with one centred notice that sends the user to the inventory screens, and keeps
 * the product id so that the owner can read it back.
 */
#include "feature/pos/presentation/widgets/stock_in_form_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

StockInFormPlaceholder::StockInFormPlaceholder(QString productId, std::function<void()> onRecorded, QWidget *parent)
    : QWidget(parent), m_productId(std::move(productId)), m_onRecorded(std::move(onRecorded))
{
    setObjectName(QStringLiteral("stockInFormPlaceholder"));
    auto *text = new QLabel(QStringLiteral("Receiving stock from the selling screen is not available yet. "
                                           "Record received stock in the inventory screens."),
                            this);
    // Lets the text break to the dialog's width instead of forcing one long line.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->addWidget(text);
}

} // namespace zv
