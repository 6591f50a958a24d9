/*
 * Maps a tier to its colour and icon and formats money and dates for display, keeping no state.
 */
#include "feature/subscription/presentation/widgets/subscription_look.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QLocale>

namespace zv {

QColor subscriptionTierColor(const QString &tier)
{
    if (tier == u"premium")
        return QColor(0x7B, 0x1F, 0xA2);
    if (tier == u"pro")
        return QColor(0x15, 0x65, 0xC0);
    // Tiers not matched above share this grey, as they share the storefront icon in
    // subscriptionTierIcon.
    return QColor(0x60, 0x7D, 0x8B);
}

QString subscriptionTierIcon(const QString &tier)
{
    if (tier == u"premium")
        return QStringLiteral("home_premium");
    if (tier == u"pro")
        return QStringLiteral("rocket");
    return QStringLiteral("home_storefront");
}

QString subscriptionMoney(money::Cents cents)
{
    return fmt::usd(cents);
}

QString subscriptionDate(const QDateTime &when, const QString &pattern, const QTimeZone &zone)
{
    // Converted first, since the pattern prints the day and hour of the zone the value carries.
    return QLocale().toString(when.toTimeZone(zone), pattern);
}

} // namespace zv
