#pragma once

#include "core/storage/preferences.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace zv {

// Two point-of-sale values of this machine that only the store settings page reads and writes.
inline const Pref<QString> posTerminalIdPref{"pos_terminal_id", QString()};
inline const Pref<int> posIdleTimeoutMinutesPref{"pos_idle_timeout_minutes", 10};

struct PosTerminalSettings {
    int idleTimeoutMinutes = 10;
    QString terminalId;
    bool operator==(const PosTerminalSettings &) const = default;
};

QCoro::Task<PosTerminalSettings> loadPosTerminalSettings();
// Writes the terminal id first, then the idle time-out.
QCoro::Task<void> savePosTerminalSettings(int idleTimeoutMinutes, QString terminalId);

} // namespace zv
