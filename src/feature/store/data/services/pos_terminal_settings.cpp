/*
 * Copies the two point-of-sale preferences into one struct and back; both coroutines await
 * nothing, so they run through without suspending.
 */
#include "feature/store/data/services/pos_terminal_settings.h"

namespace zv {

QCoro::Task<PosTerminalSettings> loadPosTerminalSettings()
{
    co_return PosTerminalSettings{posIdleTimeoutMinutesPref.get(), posTerminalIdPref.get()};
}

QCoro::Task<void> savePosTerminalSettings(int idleTimeoutMinutes, QString terminalId)
{
    posTerminalIdPref.set(terminalId);
    posIdleTimeoutMinutesPref.set(idleTimeoutMinutes);
    co_return;
}

} // namespace zv
