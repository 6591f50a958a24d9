#pragma once

#include "core/utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace zv {

// The daily streak's wire records. A number key holding anything but a JSON number (also a
// numeric text) fails the whole read with json::JsonReadError.

struct StreakDayAdmin {
    qint64 day = 0;
    qint64 coins = 0;
    qint64 bonusCoins = 0;
    QString noteEn;
    QString noteKm;

    static StreakDayAdmin fromJson(const QJsonObject &json);
    // "day" and "coins"; "bonus_coins" only above 0; the notes only when not empty.
    json::OrderedObject toJson() const;
    bool operator==(const StreakDayAdmin &) const = default;
};

struct StreakConfigAdmin {
    bool isEnabled = true;
    QString themeColor = QStringLiteral("#FFB300");
    QString titleEn;
    QString titleKm;
    QString descriptionEn;
    QString descriptionKm;
    QList<StreakDayAdmin> days; // sorted by day

    static StreakConfigAdmin fromJson(const QJsonObject &json);
    // The update body; never "is_enabled", which changes only through the switch.
    json::OrderedObject toUpdateJson() const;
    bool operator==(const StreakConfigAdmin &) const = default;
};

struct StreakStats {
    qint64 activeParticipants = 0;
    qint64 claimedToday = 0;
    qint64 day7Completions = 0;
    qint64 totalCoinsDistributed = 0;

    static StreakStats fromJson(const QJsonObject &json);
    bool operator==(const StreakStats &) const = default;
};

} // namespace zv
