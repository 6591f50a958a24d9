#include "feature/seller/presentation/widgets/seller_home_content.h"

#include <QVBoxLayout>

namespace zv {

SellerHomeContent::SellerHomeContent(SellerHomeActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("sellerHomeContent"));
    new QVBoxLayout(this);
}

SellerHomeContent::~SellerHomeContent() = default;

void SellerHomeContent::setColumnCounts(int mainColumns, int secondaryColumns)
{
    m_mainColumns = mainColumns;
    m_secondaryColumns = secondaryColumns;
}

} // namespace zv
