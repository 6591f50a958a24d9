/*
 * Lets the cashier choose between cash and QR and, for cash, enter the amount received. The
 * payment cubit owns the method, the cash amount and the input currency; tabs and field only
 * mirror it and report edits back. Each state change runs rebuild, which creates, updates or
 * removes the cash field. That field is therefore short-lived, and its pointer is null whenever no
 * field is on show.
 */
#include "feature/pos/presentation/widgets/payment_method_selector.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/widgets/currency_amount_field.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace {

// The newline puts the glyph above the label within one button. The tab is checkable so that the
// style sheet can colour the chosen one through :checked.
QPushButton *methodTab(QWidget *parent, const QString &name, const QString &glyph, const QString &label)
{
    auto *tab = new QPushButton(glyph + u'\n' + label, parent);
    tab->setObjectName(name);
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setMinimumHeight(50);
    tab->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F1F3F4; color: #5F6368; border: none; border-radius: 8px; font-weight: 600; }"
        "QPushButton:checked { background: #1976D2; color: white; }"));
    return tab;
}

} // namespace

PaymentMethodSelector::PaymentMethodSelector(std::shared_ptr<PaymentCubit> payment, std::shared_ptr<CartCubit> cart,
                                             std::shared_ptr<CurrencyCubit> currency, QWidget *parent)
    : QWidget(parent), m_payment(std::move(payment)), m_cart(std::move(cart)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("paymentMethodSelector"));
    m_cashTab = methodTab(this, QStringLiteral("paymentMethodCash"), QStringLiteral("$"), t("pos.payment.cash"));
    m_qrTab = methodTab(this, QStringLiteral("paymentMethodQr"), QStringLiteral("\u25A3"), t("pos.payment.qr"));
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    tabs->addWidget(m_cashTab, 1);
    tabs->addWidget(m_qrTab, 1);
    // Holds the cash field while there is one; with QR chosen it stays empty and takes no panel.
    m_panelSlot = new QVBoxLayout;
    m_panelSlot->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    layout->addLayout(tabs);
    layout->addLayout(m_panelSlot);

    // A click on the method already chosen would uncheck its tab: the tabs always show the state.
    connect(m_cashTab, &QPushButton::clicked, this, [this] {
        m_payment->selectMethod(PosPaymentMethod::cash);
        showMethod();
    });
    connect(m_qrTab, &QPushButton::clicked, this, [this] {
        m_payment->selectMethod(PosPaymentMethod::qr);
        showMethod();
    });
    connect(m_payment.get(), &StateHolder::stateChanged, this, &PaymentMethodSelector::rebuild);
    connect(m_cart.get(), &StateHolder::stateChanged, this, &PaymentMethodSelector::rebuild);
    // The currency cubit is optional; without it rebuild falls back to default settings.
    if (m_currency)
        connect(m_currency.get(), &StateHolder::stateChanged, this, &PaymentMethodSelector::rebuild);
    rebuild();
}

PaymentMethodSelector::~PaymentMethodSelector() = default;

// Sets both tabs from the state, never from the button that was clicked, so exactly the method in
// the state is highlighted.
void PaymentMethodSelector::showMethod()
{
    const PosPaymentMethod method = m_payment->state().selectedMethod;
    m_cashTab->setChecked(method == PosPaymentMethod::cash);
    m_qrTab->setChecked(method == PosPaymentMethod::qr);
}

void PaymentMethodSelector::rebuild()
{
    const PaymentState &payment = m_payment->state();
    const bool cash = payment.selectedMethod == PosPaymentMethod::cash;
    showMethod();
    // A charge that ended in a sale (seen as success, or as the reset that follows it) starts
    // the next customer's cash afresh, even in a field that kept the focus through the sale.
    const bool saleEnded = m_lastStatus == PosPaymentStatus::processing
                           && (payment.status == PosPaymentStatus::success || payment.status == PosPaymentStatus::idle);
    // Stored only after the comparison above, which needs the previous status. Going from
    // processing to success to idle ends the sale once: the first step matches, and by the second
    // the last status is success.
    m_lastStatus = payment.status;
    // The member is nulled before the old widget is retired, so the code further down sees no
    // field and builds a new one when cash is still selected.
    if (saleEnded && m_cashField)
        retireWidget(std::exchange(m_cashField, nullptr));
    const CurrencySettingsEntity settings = m_currency ? m_currency->state().settings : CurrencySettingsEntity{};
    // QR needs no amount. Returning to cash builds a new field from the cash amount then in the
    // state.
    if (!cash) {
        if (m_cashField)
            retireWidget(std::exchange(m_cashField, nullptr));
        return;
    }
    if (!m_cashField) {
        // Money crosses a unit boundary here: the state keeps whole cents and the field works in
        // dollars, so 1250 cents go in as 12.5.
        m_cashField = new CurrencyAmountField(
            money::dollarsFromCents(payment.cashReceivedCents), settings, [this](double usd) { m_payment->setCashReceived(usd); },
            t("pos.payment.cash_received"), {}, false, this);
        m_cashField->setObjectName(QStringLiteral("paymentCashField"));
        // The currency the cashier chose last time, and every later choice, outlive the field.
        if (payment.cashInputCurrency)
            m_cashField->setInputCurrency(*payment.cashInputCurrency);
        // Registered after the saved currency has been restored, so the restoring itself is not
        // reported back as a choice by the cashier.
        m_cashField->setOnInputCurrencyChanged(
            [this](SupportedCurrency currency) { m_payment->setCashInputCurrency(currency); });
        m_panelSlot->addWidget(m_cashField);
        // The new field was constructed with the current amount and settings, so it needs no
        // update in this run.
        return;
    }
    // An existing field is updated in place rather than replaced, which keeps the widget the
    // cashier may be typing in. An edit that changes the state also comes back through here.
    m_cashField->setInputs(money::dollarsFromCents(payment.cashReceivedCents), settings);
}

} // namespace zv
