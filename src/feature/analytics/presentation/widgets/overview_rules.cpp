/*
 * Turns analytics figures, dates and records into the texts, colours and sizes that the overview's
 * widgets show. Nothing here keeps state between calls except constant lookup objects, so the
 * functions can run in any order. The helpers at the top hold the rules shared further down:
 * reading a date, rounding to whole percent, building initials and picking the first non-blank
 * text. Where a result may be absent, a function returns nullopt or an empty string and leaves it
 * to the caller to drop that piece.
 */
#include "feature/analytics/presentation/widgets/overview_rules.h"

#include "core/services/translator.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "core/utils/store_clock.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace zv {

namespace {

// The real minus sign, not the ASCII hyphen; the difference texts and the profit-and-loss amounts
// share it so that negatives look alike.
const QChar kOverviewMinus(0x2212);

// Blank or unreadable text yields nullopt rather than a default date, and the range labels below
// rely on that to vanish as a whole.
std::optional<QDateTime> overviewRulesParseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), StoreClock::zone());
    }
    return StoreClock::fromService(parsed);
}

// Rounds before formatting so that ties go away from zero whatever the formatter does with them:
// 12.5 gives "13%" and -12.5 gives "-13%".
QString overviewRulesWholePercentOf(double percent)
{
    return QString::number(std::round(percent), 'f', 0) + QLatin1Char('%');
}

// Takes the first non-blank of name, email and phone. Two or more words give the first letters of
// the first two, so "north side shop" becomes "NS"; a single word gives its first two characters,
// so "depot" becomes "DE". With nothing to go on the result is "?", never empty.
QString overviewRulesInitials(const QString &name, const QString &email, const QString &phone)
{
    QString source = name.trimmed();
    if (source.isEmpty())
        source = email.trimmed();
    if (source.isEmpty())
        source = phone.trimmed();
    if (source.isEmpty())
        return QStringLiteral("?");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = source.split(blanks, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return source.left(2).toUpper();
    return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
}

// The order of the arguments is the priority. Texts of nothing but spaces are passed over, and the
// winner comes back trimmed.
QString overviewRulesFirstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

} // namespace

bool overviewUsesTwoColumns(int pageWidth)
{
    return pageWidth >= 900;
}

int overviewSummaryColumns(int pageWidth)
{
    return pageWidth >= 950 ? 4 : 2;
}

// Gaps lie only between cells, hence columns - 1 of them: 950 wide with 4 columns gives (950 - 36)
// / 4 = 228.5. The column count must not be 0; overviewSummaryColumns returns 4 or 2.
double overviewSummaryCellWidth(double availableWidth, int columns)
{
    return (availableWidth - (columns - 1) * 12.0) / columns;
}

// Wider cells get a flatter ratio, which keeps their height from growing with the width: 150 wide
// is about 103 high, 200 about 108 and 228.5 about 97.
double overviewSummaryCellRatio(double cellWidth)
{
    if (cellWidth < 160)
        return 1.45;
    if (cellWidth < 220)
        return 1.85;
    return 2.35;
}

bool overviewChangeIsUp(double pct)
{
    return pct >= 0;
}

// The sign is dropped because overviewChangeIsUp tells the direction: -12.34 reads "12.3%".
QString overviewChangeText(double pct)
{
    const double magnitude = pct == 0 ? 0.0 : std::abs(pct);
    return QString::number(magnitude, 'f', 1) + QLatin1Char('%');
}

// With the prefix "$", -12.5 gives "−$12.50", 12 gives "+$12" and 0 gives "+$0".
QString overviewDifferenceText(double difference, const QString &prefix)
{
    const double magnitude = std::abs(difference);
    // Tested on the unrounded magnitude, so 11.999 is not whole and prints as "12.00".
    const bool whole = std::floor(magnitude) == magnitude;
    // One left-to-right run, so that the sign stays before the figure in Arabic.
    return fmt::ltrRun((difference >= 0 ? QString(QLatin1Char('+')) : QString(kOverviewMinus)) + prefix
                       + QString::number(magnitude, 'f', whole ? 0 : 2));
}

std::optional<QString> overviewPreviousRangeLabel(const QString &from, const QString &to, const QLocale &)
{
    const auto start = overviewRulesParseDate(from);
    const auto end = overviewRulesParseDate(to);
    if (!start || !end)
        return std::nullopt;
    return fmt::shortDate(start->date()) + QStringLiteral(" \u2013 ") + fmt::shortDate(end->date());
}

double breakdownSectionValue(double revenue)
{
    return revenue > 0 ? revenue : 0.0001;
}

// The limit applies to the exact share, not the rounded one: 45 of 600 is 0.075 and gets no title
// although it would round to 8%, while 48 of 600 gets "8%". The check on the total also keeps the
// division from meeting zero.
std::optional<QString> breakdownSectionTitle(double revenue, double total)
{
    if (total <= 0)
        return std::nullopt;
    const double share = revenue / total;
    if (share < 0.08)
        return std::nullopt;
    return overviewRulesWholePercentOf(share * 100);
}

QString breakdownSliceName(const QString &key)
{
    // Holds translation keys, not translated texts; each call translates afresh, so a name does
    // not stay in the language of the first call.
    static const QHash<QString, const char *> known{
        {QStringLiteral("cash"), "seller.overview.breakdown_key_cash"},
        {QStringLiteral("card"), "seller.overview.breakdown_key_card"},
        {QStringLiteral("qr"), "seller.overview.breakdown_key_qr"},
        {QStringLiteral("coin"), "seller.overview.breakdown_key_coin"},
        {QStringLiteral("split"), "seller.overview.breakdown_key_split"},
        {QStringLiteral("pos"), "seller.overview.breakdown_key_pos"},
        {QStringLiteral("web"), "seller.overview.breakdown_key_web"},
        {QStringLiteral("app"), "seller.overview.breakdown_key_app"},
        {QStringLiteral("standard"), "seller.overview.breakdown_key_standard"},
        {QStringLiteral("unknown"), "seller.overview.breakdown_key_unknown"},
    };
    // The lookup ignores case, but the fallback keeps the key's own: "CASH" finds its translation,
    // while "Gift_Card" becomes "Gift Card".
    const auto found = known.constFind(key.toLower());
    if (found != known.constEnd())
        return t(*found);
    QString name = key;
    return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The sign is decided here and the formatter gets just the magnitude. A non-zero deduction carries
// the minus whether it arrives positive or negative; other amounts carry it only when negative and
// colorBySign is set. A line that can fall below zero therefore needs that flag, or it shows no
// sign. Zero is never signed.
QString pnlAmountText(double amount, bool isDeduction, bool colorBySign, const QLocale &locale)
{
    const double magnitude = std::abs(amount);
    const bool signed_ = magnitude != 0 && (isDeduction || (colorBySign && amount < 0));
    return (signed_ ? QString(kOverviewMinus) + QLatin1Char(' ') : QString()) + formatOverviewIncome(magnitude, locale);
}

// Gross and net margins are measured against net revenue, the discount rate against gross sales: a
// gross profit of 200 on net revenue of 800 gives 25, discounts of 50 on gross sales of 1000 give
// 5. A base of zero or less leaves the default 0, and a loss gives a negative net margin.
PnlMargins pnlMargins(const ProfitAndLossSummary &s)
{
    PnlMargins m;
    if (s.netRevenue > 0) {
        m.gross = s.grossProfit / s.netRevenue * 100;
        m.net = s.netProfit / s.netRevenue * 100;
    }
    if (s.grossSales > 0)
        m.discount = s.discounts / s.grossSales * 100;
    return m;
}

QString pnlMarginText(double pct)
{
    return QString::number(pct, 'f', 1) + QLatin1Char('%');
}

// Only these three fields count; a summary with nothing but discounts, say, is taken as having no
// figures.
bool pnlHasFigures(const ProfitAndLossSummary &s)
{
    return s.grossSales != 0 || s.refunds != 0 || s.cogs != 0;
}

QString pnlPeriodText(const ProfitAndLossPeriod &period, const QLocale &)
{
    const auto from = overviewRulesParseDate(period.from);
    const auto to = overviewRulesParseDate(period.to);
    if (!from || !to)
        return QString();
    return fmt::shortDate(from->date()) + QStringLiteral(" - ") + fmt::shortDate(to->date());
}

// A negative amount keeps its sign: -50 on a basis of 400 gives "-13%".
QString pnlShareText(double amount, double basisAmount)
{
    if (basisAmount <= 0)
        return QStringLiteral("0%");
    return overviewRulesWholePercentOf(amount / basisAmount * 100);
}

// As in breakdownSectionTitle the exact share is tested, here against 0.07: 27 of 400 is 0.0675,
// so pnlShareText says "7%" but the section has no title. Negative amounts get none either.
std::optional<QString> pnlSectionTitle(double amount, double basisAmount)
{
    if (basisAmount <= 0 || amount / basisAmount < 0.07)
        return std::nullopt;
    return overviewRulesWholePercentOf(amount / basisAmount * 100);
}

// Keys must match exactly, case included; any other key gets the grey.
QColor pnlSegmentColor(const QString &key)
{
    if (key == u"cogs")
        return QColor(0xE6, 0x51, 0x00);
    if (key == u"operating_expenses")
        return QColor(0x15, 0x65, 0xC0);
    if (key == u"net_profit")
        return QColor(0x2E, 0x7D, 0x32);
    return QColor(0x6B, 0x72, 0x80);
}

QString recentOrderTitle(const RecentOrderItem &order)
{
    if (!order.orderNumber.isEmpty())
        return order.orderNumber;
    return QLatin1Char('#') + order.id.left(8);
}

std::optional<QString> recentOrderChannelLabel(const QString &channel)
{
    const QString lower = channel.toLower();
    if (lower == u"online")
        return t("seller.overview.query_type.online");
    if (lower == u"pos")
        return t("seller.overview.query_type.pos");
    return std::nullopt;
}

// Phone comes before email here, whereas the initials try email before phone. A guest with an id
// is told apart by its first six characters.
QString recentOrderCustomerDisplayName(const RecentOrderItem &order)
{
    const QString name = overviewRulesFirstNonEmpty({order.customerName, order.customerPhone, order.customerEmail});
    if (!name.isEmpty())
        return name;
    QString guest = t("seller.overview.recent_orders_guest");
    if (!order.customerId.isEmpty())
        guest += QStringLiteral(" #") + order.customerId.left(6);
    return guest;
}

// The contact is added only beside a real name. Without one, recentOrderCustomerDisplayName
// already shows the phone or email as the name, and it would appear twice.
QString recentOrderSubtitle(const RecentOrderItem &order, const QString &dateText)
{
    QStringList parts{dateText};
    if (!order.customerName.trimmed().isEmpty()) {
        const QString contact = overviewRulesFirstNonEmpty({order.customerPhone, order.customerEmail});
        if (!contact.isEmpty())
            parts.append(contact);
    }
    if (!order.paymentStatus.trimmed().isEmpty())
        parts.append(order.paymentStatus.trimmed());
    return parts.join(QStringLiteral(" \u2022 "));
}

QString recentOrderCustomerInitials(const RecentOrderItem &order)
{
    return overviewRulesInitials(order.customerName, order.customerEmail, order.customerPhone);
}

// Lowers everything after the first character, so "IN TRANSIT" becomes "In transit".
QString overviewCapitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// Case is ignored but spaces are not trimmed; a status outside these groups gets the neutral grey
// pair.
std::pair<QColor, QColor> overviewStatusColors(const QString &status)
{
    const QString s = status.toLower();
    if (s == u"pending" || s == u"draft")
        return {QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0)};
    if (s == u"confirmed" || s == u"approved")
        return {QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD)};
    if (s == u"shipped" || s == u"posted")
        return {QColor(0x6A, 0x1B, 0x9A), QColor(0xF3, 0xE5, 0xF5)};
    if (s == u"completed" || s == u"delivered")
        return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9)};
    if (s == u"cancelled")
        return {QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xEB, 0xEE)};
    return {QColor(0x66, 0x70, 0x85), QColor(0xF5, 0xF5, 0xF5)};
}

std::optional<QString> topCustomerTierLabel(const QString &customerType)
{
    const QString lower = customerType.toLower();
    if (lower == u"gold")
        return t("seller.overview.top_customers_tier_gold");
    if (lower == u"platinum")
        return t("seller.overview.top_customers_tier_platinum");
    return std::nullopt;
}

QString topCustomerDisplayName(const TopCustomer &customer)
{
    const QString name = overviewRulesFirstNonEmpty({customer.name, customer.phone, customer.email});
    if (!name.isEmpty())
        return name;
    QString guest = t("seller.overview.top_customers_guest");
    if (!customer.id.isEmpty())
        guest += QStringLiteral(" #") + customer.id.left(6);
    return guest;
}

// Follows recentOrderSubtitle: the contact appears only when the customer has a name, since
// otherwise it already serves as the display name.
QString topCustomerSubtitle(const TopCustomer &customer)
{
    QString text = tPlural(QStringLiteral("seller.overview.top_customers_orders"), customer.orderCount);
    if (!customer.name.trimmed().isEmpty()) {
        const QString contact = overviewRulesFirstNonEmpty({customer.phone, customer.email});
        if (!contact.isEmpty())
            text += QStringLiteral(" \u00B7 ") + contact;
    }
    return text;
}

QString topCustomerInitials(const TopCustomer &customer)
{
    return overviewRulesInitials(customer.name, customer.email, customer.phone);
}

// Converting before dividing keeps the fraction: 3 of 4 gives 0.75, where integer division would
// give 0.
double overviewShare(qint64 count, qint64 total)
{
    return total >= 1 ? double(count) / double(total) : 0.0;
}

// Expects a fraction such as overviewShare returns, not a percentage: 0.125 gives "13%".
QString overviewWholePercent(double share)
{
    return overviewRulesWholePercentOf(share * 100);
}

QString overviewWholeMoney(double amount, const QLocale &)
{
    return fmt::usdWhole(money::roundHalfUp(amount));
}

QString overviewCount(qint64 count, const QLocale &)
{
    return fmt::count(count);
}

} // namespace zv
