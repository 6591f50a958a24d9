/*
 * Converts wallet amounts between text, dollars and whole cents, and prepares what a ledger entry
 * shows. Typed text and the service's available balance both end in walletCentsOfDigits, which
 * takes the digits as written and rounds nothing. The texts going out are built by the shared fmt
 * helpers.
 */
#include "feature/wallet/domain/entities/wallet_money.h"

#include "feature/wallet/data/models/wallet_models.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Whole units and up to two decimals out of "123.45"; none when the text is no such amount
// or too large to count in cents.
std::optional<money::Cents> walletCentsOfDigits(QStringView whole, QStringView fraction)
{
    money::Cents cents = 0;
    for (QChar c : whole) {
        if (cents > (std::numeric_limits<money::Cents>::max() / 1000))
            return std::nullopt;
        cents = cents * 10 + (c.unicode() - u'0');
    }
    // With "12" and "5", the whole part becomes 1200 and the single decimal counts as tens of
    // cents, giving 1250.
    cents *= 100;
    if (fraction.size() > 0)
        cents += (fraction[0].unicode() - u'0') * 10;
    if (fraction.size() > 1)
        cents += fraction[1].unicode() - u'0';
    return cents;
}

} // namespace

money::Cents walletCentsFromText(const QString &text)
{
    // Here \d matches ASCII digits only, which the subtraction of u'0' relies on. Either part may
    // be empty: ".5" gives 50 and "7." gives 700, while "-1" and "1.234" do not match and give 0.
    static const QRegularExpression kAmount(QStringLiteral("^(\\d*)(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = kAmount.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    return walletCentsOfDigits(match.capturedView(1), match.capturedView(2)).value_or(0);
}

money::Cents walletAvailableCents(double available)
{
    // NaN and infinity have no digits to cut, and a balance at or below zero leaves nothing to
    // withdraw.
    if (!std::isfinite(available) || available <= 0)
        return 0;
    // The shortest text that reads back as the same double is the number as the service wrote it.
    const QString text = QString::number(available, 'f', QLocale::FloatingPointShortest);
    // The 'f' format writes no exponent, so the text is digits with at most one point. 50 has no
    // point and gives 5000; 0.999 is cut to "0" and "99" and gives 99.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(text).mid(point + 1).left(2);
    return walletCentsOfDigits(whole, fraction).value_or(0);
}

QString walletCentsText(money::Cents cents)
{
    return fmt::usd(cents);
}

QString walletAmountText(double amount)
{
    return walletCentsText(money::centsFromDollars(amount));
}

QString walletDateText(const QDateTime &when, const QTimeZone &zone)
{
    return fmt::shortDateTime(when.toTimeZone(zone));
}

WalletLedgerLook walletLedgerLook(const StoreWalletTransaction &entry, const QColor &error, const QColor &errorContainer)
{
    WalletLedgerLook look;
    static const QStringList kKnownTypes{QStringLiteral("credit"), QStringLiteral("debit"), QStringLiteral("payout"),
                                         QStringLiteral("commission")};
    // A type outside the list, such as "refund", gets the key "wallet.type.other", so the key is
    // one of five.
    look.typeKey = QStringLiteral("wallet.type.") + (kKnownTypes.contains(entry.type) ? entry.type : QStringLiteral("other"));
    const money::Cents cents = money::centsFromDollars(entry.amount);
    // The direction comes from the amount itself and not from the cents, so a tiny negative amount
    // still counts as outgoing. Zero counts as incoming.
    look.incoming = entry.amount >= 0;
    const money::Cents magnitude = cents < 0 ? -cents : cents;
    // The sign inside the amount's left-to-right run, so Arabic shows "+$99.90", not "$99.90+".
    QString amount = walletCentsText(magnitude);
    // Takes out the left-to-right and right-to-left marks, so that the sign and the digits are
    // wrapped together as one run below.
    amount.remove(QChar(0x200E)).remove(QChar(0x200F));
    look.amountText = fmt::ltrRun((look.incoming ? QStringLiteral("+") : QStringLiteral("\u2212")) + amount);
    look.foreground = look.incoming ? kWalletCreditColour : error;
    look.background = look.incoming ? kWalletCreditCircle : errorContainer;
    look.pending = entry.isPendingHold();
    return look;
}

} // namespace zv
