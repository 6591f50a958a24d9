#pragma once

#include "feature/streak/data/models/streak_admin_models.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class StreakAdminRepository;

// The configuration record is shared, not copied: the days editor changes it in place through
// mutate(), which raises `version`; a new record (after a save or a switch) is a new pointer.
struct StreakConfigState {
    bool loading = true;
    bool saving = false;
    bool busy = false;
    std::optional<QString> error;
    std::shared_ptr<StreakConfigAdmin> config;
    std::optional<StreakStats> stats;
    int version = 0;

    bool operator==(const StreakConfigState &) const = default;
};

// The first rule the configuration breaks, as a message key.
std::optional<QString> validateStreakConfig(const StreakConfigAdmin &config);

class StreakConfigCubit final : public Cubit<StreakConfigState> {
    Q_OBJECT
public:
    explicit StreakConfigCubit(std::shared_ptr<StreakAdminRepository> repository, QObject *parent = nullptr);

    // The configuration, then the statistics; a failed configuration asks for no statistics.
    Job<> load();
    // Runs `change` on the record shown, then tells the views.
    void mutate(const std::function<void(StreakConfigAdmin &)> &change);
    // None on success, else a message key or the failure's text.
    Job<std::optional<QString>> save();
    Job<std::optional<QString>> toggleEnabled();

private:
    std::shared_ptr<StreakAdminRepository> m_repository;
};

} // namespace zv
