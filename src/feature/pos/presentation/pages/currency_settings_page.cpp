#include "feature/pos/presentation/pages/currency_settings_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

// Stand-in until the page lands.
CurrencySettingsPage::CurrencySettingsPage(Navigator *, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("currencySettingsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Exchange rate"), this));
}

CurrencySettingsPage::~CurrencySettingsPage() = default;

} // namespace zv
