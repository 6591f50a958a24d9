#include "feature/pos/presentation/pages/sale_history_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

// Stand-in until the page lands.
SaleHistoryScreen::SaleHistoryScreen(std::shared_ptr<SaleHistoryCubit>, std::shared_ptr<PrinterCubit>, Navigator *, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saleHistoryScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sale history"), this));
}

SaleHistoryScreen::~SaleHistoryScreen() = default;

} // namespace zv
