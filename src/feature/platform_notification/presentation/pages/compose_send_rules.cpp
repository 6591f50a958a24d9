/*
 * Turns the choices made on the compose page into the request that is sent and the texts the page
 * shows. The functions keep no state: each one works from the choices passed in, some also from
 * the send state or an estimate, so they can be called in any order and as often as the page
 * changes. The request takes its filters from the same choices, and the checks, the estimate and
 * the confirmation count test users through one parser, so the number shown matches the ids sent.
 */
#include "feature/platform_notification/presentation/pages/compose_send_rules.h"

#include "feature/platform_notification/presentation/cubit/send_cubit.h"

#include <cmath>

namespace zv::compose {

QStringList loyaltyTiers()
{
    return {QStringLiteral("bronze"), QStringLiteral("silver"), QStringLiteral("gold"), QStringLiteral("platinum")};
}

QStringList storeStatuses()
{
    return {QStringLiteral("active"), QStringLiteral("pending"), QStringLiteral("inactive"), QStringLiteral("suspended")};
}

// "u1, ,u2,u1" gives u1, u2, u1: the blank piece goes, the repeat stays, and the texts that count
// users say 3.
QStringList parseUserIds(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            out.append(id);
    }
    return out;
}

// With the target "both" the two flags are true and the two groups are filled; with "seller" only
// the store statuses are.
AudienceFilters filters(const ComposeChoices &choices)
{
    AudienceFilters f;
    const bool customers = choices.target != PlatformNotificationTarget::seller;
    const bool sellers = choices.target != PlatformNotificationTarget::customer;
    if (customers) {
        f.provinces = choices.provinces;
        f.loyaltyTiers = choices.loyaltyTiers;
        bool number = false;
        const double spent = choices.minTotalSpent.trimmed().toDouble(&number);
        if (number && std::isfinite(spent))
            f.minTotalSpent = spent;
        f.hasOrdered = choices.hasOrdered;
    }
    if (sellers)
        f.storeStatuses = choices.storeStatuses;
    if (choices.testMode)
        f.userIds = parseUserIds(choices.userIds);
    return f;
}

SendNotificationRequest request(const ComposeChoices &choices)
{
    SendNotificationRequest r;
    // A chosen template is sent by id alone; texts, image and link still held in the choices are
    // left out of the request.
    if (choices.chosen) {
        r.templateId = choices.chosen->id;
    } else {
        r.category = choices.category;
        r.title = LocalizedText{choices.titleEn.trimmed(), choices.titleKm.trimmed()};
        r.message = LocalizedText{choices.messageEn.trimmed(), choices.messageKm.trimmed()};
        r.image = choices.imageKey;
        const QString link = choices.deepLink.trimmed();
        // A link of spaces only stays unset instead of going out as an empty string.
        if (!link.isEmpty())
            r.deepLink = link;
    }
    r.targetType = choices.target;
    r.filters = filters(choices);
    r.scheduleAt = choices.scheduleAt;
    r.isTest = choices.testMode;
    return r;
}

// The languages need not match: a title in titleKm with a message in messageEn passes. Spaces
// alone count as empty, just as the request trims them.
bool isContentValid(const ComposeChoices &choices)
{
    bool content = choices.chosen.has_value();
    if (!content) {
        const bool title = !choices.titleKm.trimmed().isEmpty() || !choices.titleEn.trimmed().isEmpty();
        const bool message = !choices.messageKm.trimmed().isEmpty() || !choices.messageEn.trimmed().isEmpty();
        content = title && message;
    }
    if (choices.testMode && parseUserIds(choices.userIds).isEmpty())
        return false;
    return content;
}

NotificationPreviewContent preview(const ComposeChoices &choices)
{
    NotificationPreviewContent p;
    p.appName = notification::appName(choices.target);
    if (choices.chosen) {
        const NotificationTemplate &t = *choices.chosen;
        p.category = t.category;
        p.title = t.title.primary();
        p.message = t.message.primary();
        // A template without an image of its own shows the one held in the choices.
        if (t.imageUrl && !t.imageUrl->isEmpty())
            p.imageUrl = t.imageUrl;
        else
            p.imageUrl = choices.imageUrl;
        for (const ActionButton &b : t.actionButtons)
            if (const QString label = b.text.primary(); !label.isEmpty())
                p.buttonLabels.append(label);
    } else {
        p.category = choices.category;
        p.title = choices.titleKm.isEmpty() ? choices.titleEn : choices.titleKm;
        p.message = choices.messageKm.isEmpty() ? choices.messageEn : choices.messageKm;
        p.imageUrl = choices.imageUrl;
    }
    return p;
}

// A running estimate hides everything else. After that test mode wins, because its count comes
// from the typed ids and not from the estimate.
QString estimateText(const ComposeChoices &choices, const SendState &state)
{
    if (state.estimating)
        return QStringLiteral("Estimating audience…");
    if (choices.testMode)
        return QStringLiteral("Test mode: %1 user(s)").arg(parseUserIds(choices.userIds).size());
    const AudienceEstimate e = state.estimate.value_or(AudienceEstimate{});
    QString text = QStringLiteral("≈ %1 recipients").arg(e.total);
    if (choices.target == PlatformNotificationTarget::both)
        text = QStringLiteral("≈ %1  (Customers %2 · Sellers %3)").arg(e.total).arg(e.customer).arg(e.seller);
    return text;
}

// The schedule is looked at first, so a scheduled test reads "Schedule" and not "Send test".
QString sendLabel(const ComposeChoices &choices)
{
    if (choices.scheduleAt)
        return QStringLiteral("Schedule");
    if (choices.testMode)
        return QStringLiteral("Send test");
    return QStringLiteral("Send now");
}

QString confirmTitle(const ComposeChoices &choices)
{
    return choices.scheduleAt ? QStringLiteral("Schedule notification?") : QStringLiteral("Send notification?");
}

QString confirmText(const ComposeChoices &choices, const std::optional<AudienceEstimate> &estimate)
{
    if (choices.testMode)
        return QStringLiteral("Test send to %1 user(s).").arg(parseUserIds(choices.userIds).size());
    const QString verb = choices.scheduleAt ? QStringLiteral("Will be sent") : QStringLiteral("Sending");
    // A missing estimate shows as a dash, so that it is not read as an audience of zero.
    const QString count = estimate ? QString::number(estimate->total) : QStringLiteral("—");
    // A scheduled send waits in History, where it can still be cancelled until it goes out.
    const QString after = choices.scheduleAt ? QStringLiteral("Until then it can be cancelled from History.")
                                             : QStringLiteral("This cannot be undone.");
    // The four texts are filled in by one arg call, so a "%1" inside one of them would not be
    // replaced in turn.
    return QStringLiteral("%1 to ≈ %2 recipients (%3). %4").arg(verb, count, notification::label(choices.target), after);
}

} // namespace zv::compose
