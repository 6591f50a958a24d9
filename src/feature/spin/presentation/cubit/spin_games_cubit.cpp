#include "feature/spin/presentation/cubit/spin_games_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/async.h"
#include "core/utils/ordered_json.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace zv {

namespace {
const QString kSpinGamesTag = QStringLiteral("[SpinGames]");
} // namespace

SpinGamesCubit::SpinGamesCubit(std::shared_ptr<SpinAdminRepository> repository, QObject *parent)
    : Cubit(SpinGamesState{}, parent), m_repository(std::move(repository))
{
    detach(load(), kSpinGamesTag);
}

QCoro::Task<> SpinGamesCubit::load()
{
    SpinGamesState starting = state();
    starting.loading = true;
    starting.error.reset();
    emit(starting);
    // A later load replaces this one: its answers are dropped.
    const int serial = ++m_loadSerial;
    const auto repository = m_repository;
    QPointer<SpinGamesCubit> self(this);
    try {
        QList<SpinGameSummary> games = co_await repository->listGames();
        if (!self || self->m_loadSerial != serial)
            co_return;
        SpinGamesState loaded = self->state();
        loaded.loading = false;
        loaded.games = std::move(games);
        self->emit(loaded);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSpinGamesTag << "list failed:" << QString::fromUtf8(e.what());
        if (self && self->m_loadSerial == serial) {
            SpinGamesState failed = self->state();
            failed.loading = false;
            failed.error = errorMessage(e);
            self->emit(failed);
        }
        co_return;
    }
    try {
        const SpinStats stats = co_await repository->getStats();
        if (self && self->m_loadSerial == serial) {
            SpinGamesState next = self->state();
            next.stats = stats;
            self->emit(next);
        }
    } catch (const std::exception &e) {
        // The tiles keep what they showed.
        qInfo().noquote() << kSpinGamesTag << "stats failed:" << QString::fromUtf8(e.what());
    }
}

QCoro::Task<QString> SpinGamesCubit::createGame(QString name)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), name);
    const auto repository = m_repository;
    QPointer<SpinGamesCubit> self(this);
    const SpinGameDetail created = co_await repository->createGame(body);
    if (self)
        co_await self->load();
    co_return created.id;
}

QCoro::Task<> SpinGamesCubit::deleteGame(QString id)
{
    const auto repository = m_repository;
    QPointer<SpinGamesCubit> self(this);
    co_await repository->deleteGame(id);
    if (self)
        co_await self->load();
}

QCoro::Task<> SpinGamesCubit::toggleActive(SpinGameSummary game)
{
    const auto repository = m_repository;
    QPointer<SpinGamesCubit> self(this);
    co_await repository->activateGame(game.id, !game.isActive);
    if (self)
        co_await self->load();
}

} // namespace zv
