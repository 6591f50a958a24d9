#pragma once

#include "core/utils/job.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class SpinAdminRepository;

struct SpinGamesState {
    bool loading = true;
    std::optional<QString> error;
    QList<SpinGameSummary> games;
    std::optional<SpinStats> stats;

    bool operator==(const SpinGamesState &) const = default;
};

// The games list: loads on creation; create, delete and the live switch reload the list and
// let their failures reach the caller.
class SpinGamesCubit final : public Cubit<SpinGamesState> {
    Q_OBJECT
public:
    explicit SpinGamesCubit(std::shared_ptr<SpinAdminRepository> repository, QObject *parent = nullptr);

    // The games, then the statistics of all games; a failed list asks for no statistics.
    Job<> load();
    // The new game's id, once the list holds it.
    Job<QString> createGame(QString name);
    Job<> deleteGame(QString id);
    Job<> toggleActive(SpinGameSummary game);

private:
    std::shared_ptr<SpinAdminRepository> m_repository;
    Newest m_loads;
};

} // namespace zv
