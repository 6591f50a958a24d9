/*
 * Displays the money totals of the current sale and follows two sources: the cart's state for the
 * amounts and the payment state for the cash received. The constructor creates each row once, and
 * rebuild then only changes texts, colours and visibility, so it can run on each state change. The
 * cart's figures are shown as they come; only the change or shortfall is worked out here. Riel
 * amounts depend on the currency settings, which the owner passes in and replaces through
 * setCurrencySettings.
 */
#include "feature/pos/presentation/widgets/order_summary.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


namespace zv {

namespace {

// Used for the rows that lower what the customer pays or show points used, the discount and the
// points.
const QString kOrderSummaryGreen = QStringLiteral("#2E7D32");

// A label at the left in the secondary colour, its value semi-bold at the right.
QWidget *summaryRow(QWidget *parent, const QString &name, QLabel *&label, QLabel *&value, const QString &colour = {})
{
    // The two labels are handed back through the reference parameters, so whatever the caller
    // passed is overwritten. The object names derive from one base: "summaryTax" names the value
    // itself, "summaryTaxLabel" the label and "summaryTaxRow" the row.
    auto *row = new QWidget(parent);
    row->setObjectName(name + QStringLiteral("Row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    label = plainLabel(row);
    label->setObjectName(name + QStringLiteral("Label"));
    label->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    value = plainLabel(row);
    value->setObjectName(name);
    // An empty colour leaves the default text colour; "#2E7D32" gives "font-weight: 600; color:
    // #2E7D32;".
    value->setStyleSheet(QStringLiteral("font-weight: 600;") + (colour.isEmpty() ? QString() : QString(QStringLiteral(" color: ") + colour + u';')));
    layout->addWidget(label, 1);
    layout->addWidget(value);
    return row;
}

// The count is wrapped in a translated plural text, since this row shows points and not money.
QString pointsText(qint64 points)
{
    return tPlural(QStringLiteral("pos.summary.loyalty_points"), points);
}

} // namespace

OrderSummary::OrderSummary(std::shared_ptr<CartCubit> cart, std::shared_ptr<PaymentCubit> payment,
                           CurrencySettingsEntity settings, QWidget *parent)
    : QWidget(parent), m_cart(std::move(cart)), m_payment(std::move(payment)), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("orderSummary"));
    // Reused for each row below: each summaryRow call points it at a new label, so setText must
    // follow its own call before the next one. The labels need no member because their texts stay
    // fixed.
    QLabel *label = nullptr;
    QWidget *subtotalRow = summaryRow(this, QStringLiteral("summarySubtotal"), label, m_subtotal);
    label->setText(t("pos.summary.subtotal"));
    // The row widget is kept as well as its value, so that rebuild can hide label and amount
    // together.
    m_discountRow = summaryRow(this, QStringLiteral("summaryDiscount"), label, m_discount, kOrderSummaryGreen);
    label->setText(t("pos.summary.discount"));
    m_taxRow = summaryRow(this, QStringLiteral("summaryTax"), label, m_tax);
    label->setText(t("pos.summary.tax"));
    // The points row is the other way round: its left label carries the changing count and is kept
    // as a member, while the value at the right is a fixed word.
    QLabel *applied = nullptr;
    m_pointsRow = summaryRow(this, QStringLiteral("summaryPoints"), m_pointsLabel, applied, kOrderSummaryGreen);
    applied->setText(t("pos.summary.applied"));

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));

    auto *totalBox = new QFrame(this);
    totalBox->setObjectName(QStringLiteral("summaryTotalBox"));
    // The container's own text colour: an accent on a faint tint of itself reads at under 4:1.
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QString onTotal = scheme.onPrimaryContainer.name();
    // The selector names the box, so the background and the rounded corners apply to it alone and
    // are not inherited by the labels inside.
    totalBox->setStyleSheet(QStringLiteral("#summaryTotalBox { background: %1; border-radius: 8px; }")
                                .arg(scheme.primaryContainer.name()));
    auto *totalLabel = plainLabel(t("pos.cart.total"), totalBox);
    totalLabel->setObjectName(QStringLiteral("summaryTotalLabel"));
    totalLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(onTotal));
    m_total = plainLabel(totalBox);
    m_total->setObjectName(QStringLiteral("summaryTotal"));
    m_total->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: %1;").arg(onTotal));
    // Kept as a plain QLabel pointer in the class; rebuild needs only its text and visibility.
    m_totalKhr = new AmountLabel(totalBox);
    m_totalKhr->setObjectName(QStringLiteral("summaryTotalKhr"));
    m_totalKhr->setStyleSheet(QStringLiteral("color: %1;").arg(onTotal));
    auto *totalValues = new QVBoxLayout;
    totalValues->setSpacing(0);
    totalValues->addWidget(m_total, 0, Qt::AlignRight);
    totalValues->addWidget(m_totalKhr, 0, Qt::AlignRight);
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(10, 6, 10, 6);
    totalRow->addWidget(totalLabel, 1);
    totalRow->addLayout(totalValues);

    // Created without texts or colours, because these depend on whether the cash covers the total;
    // rebuild fills them in.
    m_changeBox = new QFrame(this);
    m_changeBox->setObjectName(QStringLiteral("summaryChangeBox"));
    m_changeLabel = plainLabel(m_changeBox);
    m_changeLabel->setObjectName(QStringLiteral("summaryChangeLabel"));
    m_changeValue = plainLabel(m_changeBox);
    m_changeValue->setObjectName(QStringLiteral("summaryChangeValue"));
    m_changeKhr = new AmountLabel(m_changeBox);
    m_changeKhr->setObjectName(QStringLiteral("summaryChangeKhr"));
    auto *changeValues = new QVBoxLayout;
    changeValues->setSpacing(0);
    changeValues->addWidget(m_changeValue, 0, Qt::AlignRight);
    changeValues->addWidget(m_changeKhr, 0, Qt::AlignRight);
    auto *changeRow = new QHBoxLayout(m_changeBox);
    changeRow->setContentsMargins(10, 6, 10, 6);
    changeRow->addWidget(m_changeLabel, 1);
    changeRow->addLayout(changeValues);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    layout->addWidget(subtotalRow);
    layout->addWidget(m_discountRow);
    layout->addWidget(m_taxRow);
    layout->addWidget(m_pointsRow);
    layout->addWidget(divider);
    layout->addWidget(totalBox);
    layout->addWidget(m_changeBox);

    // Both sources lead to the same full refresh, since the change box combines the cart's total
    // with the payment's cash.
    connect(m_cart.get(), &StateHolder::stateChanged, this, &OrderSummary::rebuild);
    connect(m_payment.get(), &StateHolder::stateChanged, this, &OrderSummary::rebuild);
    // Fills the labels at once; otherwise they would stay blank until the first state change.
    rebuild();
}

OrderSummary::~OrderSummary() = default;

void OrderSummary::setCurrencySettings(const CurrencySettingsEntity &settings)
{
    // Equal settings cause no refresh, so the owner may call this repeatedly at little cost.
    if (settings == m_settings)
        return;
    m_settings = settings;
    rebuild();
}

// Sets each text and visibility anew from the two states and keeps nothing from the previous run,
// so the order in which cart and payment change does not matter.
void OrderSummary::rebuild()
{
    const CartState &cart = m_cart->state();
    // Cash and totals are both whole cents, so the comparison and the subtraction below are exact.
    const money::Cents cash = m_payment->state().cashReceivedCents;
    // The riel text is marked as approximate and is made from the same cents as the dollar text
    // beside it.
    const auto khr = [this](money::Cents cents) -> QString {
        return QStringLiteral("≈ ") + fmt::ltrRun(m_settings.formatRielOfCents(cents));
    };

    m_subtotal->setText(fmt::usd(cart.subtotalCents));
    // Discount, tax and points rows are shown only for amounts above zero. Their texts are set
    // even while hidden, so a row never reappears with an old figure.
    m_discountRow->setVisible(cart.discountCents > 0);
    // The cart holds the discount as a positive amount; the minus exists only in the text, as does
    // the plus of the tax.
    m_discount->setText(fmt::ltrRun(u'-' + money::usdText(cart.discountCents)));
    m_taxRow->setVisible(cart.taxCents > 0);
    m_tax->setText(fmt::ltrRun(u'+' + money::usdText(cart.taxCents)));
    m_pointsRow->setVisible(cart.loyaltyPointsUsed > 0);
    m_pointsLabel->setText(pointsText(cart.loyaltyPointsUsed));

    m_total->setText(fmt::usd(cart.totalCents));
    // An empty cart shows no riel line, and neither does a shop with riel switched off; the text
    // is then cleared as well as hidden.
    const bool totalInRiel = cart.totalCents > 0 && m_settings.khrEnabled;
    m_totalKhr->setVisible(totalInRiel);
    m_totalKhr->setText(totalInRiel ? khr(cart.totalCents) : QString());

    // With no cash entered the box is hidden, so an untouched sale is not shown as being short of
    // its full total.
    m_changeBox->setVisible(cash > 0);
    // Exact cash pays the total: it is change of $0.00, not a shortfall.
    const bool covered = cashCoversTotal(cash, cart.totalCents);
    // The amount shown is positive either way. For a total of 1250 cents, 1000 in cash leaves 250
    // short, while 2000 gives 750 in change.
    const money::Cents amount = covered ? changeDueCents(cash, cart.totalCents) : cart.totalCents - cash;
    // Exposes the outcome on the widget itself; the colours below are chosen directly from the
    // flag and do not select on this property.
    m_changeBox->setProperty("covered", covered);
    m_changeBox->setStyleSheet(covered ? QStringLiteral("#summaryChangeBox { background: #E8F5E9; border-radius: 8px; }")
                                       : QStringLiteral("#summaryChangeBox { background: #FFF3E0; border-radius: 8px; }"));
    // Wording and colours switch on the same flag, so a label for change can never stand over a
    // shortfall.
    m_changeLabel->setText(covered ? t("pos.payment.change_due") : t("pos.payment.short_by"));
    m_changeLabel->setStyleSheet(covered ? QStringLiteral("color: #2E7D32; font-weight: 600;")
                                         : QStringLiteral("color: #C62828; font-weight: 600;"));
    m_changeValue->setText(fmt::usd(amount));
    m_changeValue->setStyleSheet(covered ? QStringLiteral("color: #2E7D32; font-weight: bold; font-size: 16px;")
                                         : QStringLiteral("color: #C62828; font-weight: bold; font-size: 16px;"));
    // Unlike the total's riel line, this one depends on the setting alone, so change of zero is
    // still given in riel.
    m_changeKhr->setVisible(m_settings.khrEnabled);
    m_changeKhr->setText(m_settings.khrEnabled ? khr(amount) : QString());
}

} // namespace zv
