#pragma once

#include "feature/pos/presentation/cubit/currency_state.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <memory>

namespace zv {

class CurrencyRepository;

// The currency settings page's state: load, edit, save (recording a riel rate change in the
// audit log first) and the audit log. Settings saved elsewhere are taken up unless this holder
// has unsaved edits of its own. No operation fails towards the caller.
class CurrencyCubit final : public Cubit<CurrencyState> {
    Q_OBJECT
public:
    explicit CurrencyCubit(std::shared_ptr<CurrencyRepository> repository, QObject *parent = nullptr);

    Job<> loadSettings();
    void updateSettings(CurrencySettingsEntity settings);
    Job<> saveSettings();
    Job<> loadAuditLog();

    static inline const QString author = QStringLiteral("cashier");

private:
    Job<> takeUpSavedSettings();

    std::shared_ptr<CurrencyRepository> m_repository;
};

} // namespace zv
