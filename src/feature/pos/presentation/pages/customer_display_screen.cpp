#include "feature/pos/presentation/pages/customer_display_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

// Stand-in until the page lands.
CustomerDisplayScreen::CustomerDisplayScreen(std::shared_ptr<CustomerDisplayController>, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDisplayScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Customer display"), this));
}

CustomerDisplayScreen::~CustomerDisplayScreen() = default;

} // namespace zv
