#pragma once

#include "feature/app_config/domain/rules/app_config_rules.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

enum class AppConfigStatus { initial, loading, loaded, saving, error };

struct AppConfigState {
    AppConfigStatus status = AppConfigStatus::initial;
    QJsonObject config;
    QString appType = appconfig::customerTarget;
    std::optional<QString> error;
    // The target the held record was read for; empty before the first record arrives.
    QString configAppType;
    // Counts the records read, so that the form tells a fresh record from the one it shows.
    int recordGeneration = 0;

    bool operator==(const AppConfigState &) const = default;

    // Every copy replaces the error; the record and the target stay unless given.
    AppConfigState copyWith(AppConfigStatus nextStatus, std::optional<QString> nextError = std::nullopt) const
    {
        AppConfigState next = *this;
        next.status = nextStatus;
        next.error = std::move(nextError);
        return next;
    }
    bool isBusy() const { return status == AppConfigStatus::loading || status == AppConfigStatus::saving; }
    // Saving needs the record of the selected target on screen, so one target's record is
    // never written as the other's.
    bool canSave() const { return !isBusy() && configAppType == appType; }
};

} // namespace zv
