#pragma once

#include "core/utils/ordered_json.h"

#include <QString>

#include <optional>

namespace zv {

struct AdminPlanConfig;

// What the plan form holds, as typed.
struct PlanFormInput {
    QString tier;
    QString name;
    QString nameKm;
    QString tagline;
    QString monthly = QStringLiteral("0");
    QString yearly = QStringLiteral("0");
    bool unlimitedProducts = false;
    QString productLimit = QStringLiteral("50");
    bool unlimitedNotifications = false;
    QString notificationLimit = QStringLiteral("100");
    QString bannerLimit = QStringLiteral("0");
    QString analytics = QStringLiteral("basic");
    QString support = QStringLiteral("email");
    bool analyticsExport = false;
    bool featuredStore = false;
    QString highlights;
    QString sortOrder = QStringLiteral("99");
    bool active = true;

    // The form as it opens for `plan` (none: a new tier).
    static PlanFormInput of(const AdminPlanConfig *plan);
};

// The message under each field that does not pass; none where it passes.
struct PlanFormErrors {
    std::optional<QString> tier;
    std::optional<QString> name;
    std::optional<QString> monthly;
    std::optional<QString> yearly;
    std::optional<QString> productLimit;
    std::optional<QString> notificationLimit;
    std::optional<QString> bannerLimit;
    std::optional<QString> sortOrder;

    bool ok() const
    {
        return !tier && !name && !monthly && !yearly && !productLimit && !notificationLimit && !bannerLimit && !sortOrder;
    }
};

// Prices must read as one number of at least 0; limits in use, the banner limit and a sort
// order that is not empty must be whole numbers. Nothing is sent while one fails.
PlanFormErrors validatePlanForm(const PlanFormInput &input, bool isNew);
// The body in the service's key order; "tier" only for a new plan. Call only when valid.
json::OrderedObject planFormBody(const PlanFormInput &input, bool isNew);

// What saving `input` over `plan` does at once to the stores subscribed to it, when it lowers a
// limit they hold (a smaller number, unlimited made limited, a feature taken away): the sentence
// naming how many stores; none when nothing is lowered or no store is subscribed.
std::optional<QString> planLimitLowering(const AdminPlanConfig &plan, const PlanFormInput &input);

} // namespace zv
