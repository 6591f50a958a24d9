/*
 * Turns a plan into the text its edit form shows, checks what was typed, and builds the request
 * body and a warning sentence from it. PlanFormInput::of fills the form, validatePlanForm gives a
 * message per field, and planFormBody and planLimitLowering then parse the same text again. They
 * share planFormPrice and planFormWhole, so a field that passes the check is read the same way
 * when it is sent. The later steps put a default in place of text that does not parse, so
 * validation has to come first. A limit of none means unlimited throughout.
 */
#include "feature/subscription/presentation/widgets/plan_form.h"

#include "core/utils/json_read.h"
#include "core/utils/money.h"
#include "feature/subscription/data/models/admin_subscription_models.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace zv {

namespace {

// Digits with at most one point and at least one digit: "10", "10.5", ".5", "10.".
std::optional<money::Cents> planFormPrice(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double dollars = t.toDouble(&ok);
    // The pattern sets no length, so a run of digits too large for a double gets this far and
    // fails here.
    if (!ok)
        return std::nullopt;
    return money::centsFromDollars(dollars);
}

std::optional<qint64> planFormWhole(const QString &text)
{
    // Fifteen digits at most keep the value under 10^15, so toLongLong can't overflow and a JSON
    // number, held as a double, stays exact. Signs and points don't match, so "-1" and "5.0" are
    // refused.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,15}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString planFormDecimalText(money::Cents cents)
{
    // "10.0" for whole dollars, as the form has always shown them; "10.5" otherwise.
    const QString text = money::decimalText(cents);
    if (text.endsWith(QStringLiteral(".00")))
        return text.left(text.size() - 3) + QStringLiteral(".0");
    // Drops one zero only: "10.50" becomes "10.5", while "10.55" stays as it is.
    return text.endsWith(u'0') ? text.left(text.size() - 1) : text;
}

const QString kPlanFormNumber = QStringLiteral("Enter a number");
const QString kPlanFormWhole = QStringLiteral("Enter a whole number");

} // namespace

PlanFormInput PlanFormInput::of(const AdminPlanConfig *plan)
{
    PlanFormInput in;
    // With no plan the struct's own defaults stand, and these are the values a new tier starts
    // from.
    if (!plan)
        return in;
    in.tier = plan->tier;
    in.name = plan->name;
    in.nameKm = plan->nameKm;
    in.tagline = plan->tagline;
    in.monthly = planFormDecimalText(plan->monthlyPriceCents);
    in.yearly = planFormDecimalText(plan->yearlyPriceCents);
    // A missing limit sets the unlimited flag, and the number field still gets "50", the struct's
    // default, so it holds valid text if unlimited is switched off. The notification limit works
    // the same way with "100".
    in.unlimitedProducts = !plan->limits.productLimit;
    in.productLimit = plan->limits.productLimit ? QString::number(*plan->limits.productLimit) : QStringLiteral("50");
    in.unlimitedNotifications = !plan->limits.followerNotificationsPerMonth;
    in.notificationLimit = plan->limits.followerNotificationsPerMonth ? QString::number(*plan->limits.followerNotificationsPerMonth)
                                                                       : QStringLiteral("100");
    in.bannerLimit = QString::number(plan->limits.bannerLimit);
    in.analytics = plan->limits.analytics;
    in.support = plan->limits.support;
    in.analyticsExport = plan->limits.analyticsExport;
    in.featuredStore = plan->limits.featuredStore;
    // One highlight to a line; planFormBody splits on the same character, so the two must change
    // together.
    in.highlights = plan->highlights.join(u'\n');
    in.sortOrder = QString::number(plan->sortOrder);
    in.active = plan->isActive;
    return in;
}

PlanFormErrors validatePlanForm(const PlanFormInput &in, bool isNew)
{
    PlanFormErrors e;
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9_-]{2,32}$"));
    // The tier is checked only for a new plan, because planFormBody sends it only then. It is
    // trimmed and lower-cased first, exactly as in the body, so " Pro_Plus " passes as "pro_plus".
    if (isNew && !slug.match(in.tier.trimmed().toLower()).hasMatch())
        e.tier = QStringLiteral("lowercase letters, digits, - or _");
    if (in.name.trimmed().isEmpty())
        e.name = QStringLiteral("Required");
    if (!planFormPrice(in.monthly))
        e.monthly = kPlanFormNumber;
    if (!planFormPrice(in.yearly))
        e.yearly = kPlanFormNumber;
    // While unlimited is set the number field is ignored, so leftover text in it can't block
    // saving.
    if (!in.unlimitedProducts && !planFormWhole(in.productLimit))
        e.productLimit = kPlanFormWhole;
    if (!in.unlimitedNotifications && !planFormWhole(in.notificationLimit))
        e.notificationLimit = kPlanFormWhole;
    if (!planFormWhole(in.bannerLimit))
        e.bannerLimit = kPlanFormWhole;
    // An empty sort order passes because planFormBody sends 99 for it.
    if (!in.sortOrder.trimmed().isEmpty() && !planFormWhole(in.sortOrder))
        e.sortOrder = kPlanFormWhole;
    return e;
}

json::OrderedObject planFormBody(const PlanFormInput &in, bool isNew)
{
    json::OrderedObject body;
    if (isNew)
        body.insert(QStringLiteral("tier"), in.tier.trimmed().toLower());
    body.insert(QStringLiteral("name"), in.name.trimmed());
    body.insert(QStringLiteral("name_km"), in.nameKm.trimmed());
    body.insert(QStringLiteral("tagline"), in.tagline.trimmed());
    // The typed dollars pass through cents and back, so the body carries the amount as the money
    // type holds it.
    body.insert(QStringLiteral("monthly_price"), QJsonValue(money::dollarsFromCents(planFormPrice(in.monthly).value_or(0))));
    body.insert(QStringLiteral("yearly_price"), QJsonValue(money::dollarsFromCents(planFormPrice(in.yearly).value_or(0))));
    json::OrderedObject limits;
    // Unlimited goes out as an explicit null. It can't be written as 0, which is a real limit that
    // allows nothing.
    limits.insert(QStringLiteral("product_limit"),
                  in.unlimitedProducts ? QJsonValue(QJsonValue::Null) : QJsonValue(planFormWhole(in.productLimit).value_or(0)));
    limits.insert(QStringLiteral("follower_notifications_per_month"),
                  in.unlimitedNotifications ? QJsonValue(QJsonValue::Null) : QJsonValue(planFormWhole(in.notificationLimit).value_or(0)));
    limits.insert(QStringLiteral("banner_limit"), QJsonValue(planFormWhole(in.bannerLimit).value_or(0)));
    limits.insert(QStringLiteral("analytics"), in.analytics);
    limits.insert(QStringLiteral("analytics_export"), in.analyticsExport);
    limits.insert(QStringLiteral("support"), in.support);
    limits.insert(QStringLiteral("featured_store"), in.featuredStore);
    body.insert(QStringLiteral("limits"), limits);
    QJsonArray highlights;
    for (const QString &line : in.highlights.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Blank lines are dropped and the rest trimmed, so "A", an empty line and " B " give two
        // highlights, "A" and "B".
        if (!trimmed.isEmpty())
            highlights.append(trimmed);
    }
    body.insert(QStringLiteral("highlights"), highlights);
    body.insert(QStringLiteral("sort_order"), QJsonValue(planFormWhole(in.sortOrder).value_or(99)));
    body.insert(QStringLiteral("is_active"), in.active);
    return body;
}

// Compares the plan as stored with the form, limit by limit, and collects the names of those that
// go down. Changes to the analytics or support level are not compared.
std::optional<QString> planLimitLowering(const AdminPlanConfig &plan, const PlanFormInput &input)
{
    if (plan.subscriberCount <= 0)
        return std::nullopt;
    // None is unlimited: a number below the old one, or any number where there was none, lowers.
    const auto lowered = [](const std::optional<qint64> &before, bool unlimited, const QString &typed) {
        if (unlimited)
            return false;
        // Text that doesn't parse counts as 0 and would read as a lowering, so the input should
        // have passed validatePlanForm.
        const qint64 now = planFormWhole(typed).value_or(0);
        // From 50, typing 30 lowers and typing 50 does not; from unlimited, even 1000 lowers.
        return !before || now < *before;
    };
    QStringList what;
    if (lowered(plan.limits.productLimit, input.unlimitedProducts, input.productLimit))
        what.append(QStringLiteral("products"));
    if (lowered(plan.limits.followerNotificationsPerMonth, input.unlimitedNotifications, input.notificationLimit))
        what.append(QStringLiteral("follower notifications"));
    // The banner limit has no unlimited state, so a plain comparison is enough.
    if (planFormWhole(input.bannerLimit).value_or(0) < plan.limits.bannerLimit)
        what.append(QStringLiteral("banners"));
    if (plan.limits.analyticsExport && !input.analyticsExport)
        what.append(QStringLiteral("analytics export"));
    if (plan.limits.featuredStore && !input.featuredStore)
        what.append(QStringLiteral("featured placement"));
    if (what.isEmpty())
        return std::nullopt;
    const QString stores = plan.subscriberCount == 1 ? QStringLiteral("1 subscribed store")
                                                     : QStringLiteral("%1 subscribed stores").arg(plan.subscriberCount);
    // The three texts go in with one arg call, so a "%1" inside a plan name is not taken for a
    // placeholder. Example: "Lowering the limits on products, banners applies at once to the 3
    // subscribed stores on Pro."
    return QStringLiteral("Lowering the limits on %1 applies at once to the %2 on %3.")
        .arg(what.join(QStringLiteral(", ")), stores, plan.name);
}

} // namespace zv
