/*
 * Keeps the list of spin games and their statistics in one state that the views watch. A load
 * raises the loading flag and clears the old error, then publishes the games and after them the
 * statistics, so slow or failing statistics do not hold back the list. Creating, deleting and
 * switching a game go to the service first and then await a fresh load.
 */
#include "feature/spin/presentation/cubit/spin_games_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/ordered_json.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {
const QString kSpinGamesTag = QStringLiteral("[SpinGames]");
} // namespace

SpinGamesCubit::SpinGamesCubit(std::shared_ptr<SpinAdminRepository> repository, QObject *parent)
    : Cubit(SpinGamesState{}, parent), m_repository(std::move(repository))
{
    (void)load();
}

Job<> SpinGamesCubit::load()
{
    SpinGamesState starting = state();
    starting.loading = true;
    starting.error.reset();
    emit(starting);
    // A later load replaces this one: its answers are dropped.
    const auto repository = m_repository;
    try {
        QList<SpinGameSummary> games = co_await m_loads.start(repository->listGames());
        // The state is read again after the wait, because it may have changed while the request
        // ran.
        SpinGamesState loaded = state();
        loaded.loading = false;
        loaded.games = std::move(games);
        emit(loaded);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinGamesTag << "list failed:" << QString::fromUtf8(e.what());
        SpinGamesState failed = state();
        failed.loading = false;
        failed.error = errorMessage(e);
        emit(failed);
        co_return;
    }
    try {
        const SpinStats stats = co_await m_loads.join(repository->getStats());
        SpinGamesState next = state();
        next.stats = stats;
        emit(next);
    } catch (const std::exception &e) {
        // The tiles keep what they showed.
        qInfo().noquote() << kSpinGamesTag << "stats failed:" << QString::fromUtf8(e.what());
    }
}

// A failure of the service leaves before load(), so the list stays as it was. load() catches its
// own exceptions, so a failed list request does not turn a created game into an error.
Job<QString> SpinGamesCubit::createGame(QString name)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), name);
    const auto repository = m_repository;
    const SpinGameDetail created = co_await repository->createGame(body);
    co_await load();
    co_return created.id;
}

Job<> SpinGamesCubit::deleteGame(QString id)
{
    const auto repository = m_repository;
    co_await repository->deleteGame(id);
    co_await load();
}

Job<> SpinGamesCubit::toggleActive(SpinGameSummary game)
{
    const auto repository = m_repository;
    // The flag sent is the opposite of the one in the summary passed in.
    co_await repository->activateGame(game.id, !game.isActive);
    co_await load();
}

} // namespace zv
