/*
 * Keeps the editing state of one spin-wheel game and runs its load, save, activation and item
 * actions against the repository. An action typically marks the state as busy, awaits the request
 * and swaps in the game from the answer, raising the version so that the change shows. The general
 * settings last received from the server are kept as a baseline; answers to activation and item
 * actions are merged against it, so unsaved edits to those settings survive. Actions return
 * nothing on success and a message or message key on failure.
 */
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"

#include "core/errors/error_message.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"

#include <QDebug>
#include <QStringList>

#include <exception>

namespace zv {

namespace {
const QString kSpinEditorTag = QStringLiteral("[SpinGameEditor]");

// Logs the failure and returns the text for the user. The statistics and reorder paths ignore that
// text, so their failures appear in the log only.
QString spinEditorFailure(const char *what, const std::exception &e)
{
    qInfo().noquote() << kSpinEditorTag << what << "failed:" << QString::fromUtf8(e.what());
    return errorMessage(e);
}
} // namespace

// Returns the message key of the first broken rule, or nothing when the item may be sent. The
// order of the checks decides which message the user sees first.
std::optional<QString> validateSpinItem(const SpinItemData &item)
{
    if (item.labelEn.trimmed().isEmpty())
        return QStringLiteral("spin_admin.label_en_required");
    // Zero is allowed: such an item stays on the wheel with a probability of 0.
    if (item.weight < 0)
        return QStringLiteral("spin_admin.weight_invalid");
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (item.type == QLatin1String("coins") && !(item.value > 0))
        return QStringLiteral("spin_admin.coin_value_required");
    if (!rewardNeedsCoupon(item.type))
        return std::nullopt;
    // Without a configuration the reward must carry a coupon code; with one, the code is not
    // checked at all.
    if (!item.couponConfig) {
        if (!item.couponCode || item.couponCode->trimmed().isEmpty())
            return QStringLiteral("spin_admin.coupon_required");
        return std::nullopt;
    }
    const SpinCouponConfig &config = *item.couponConfig;
    if (config.expiryDays < 1)
        return QStringLiteral("spin_admin.coupon_expiry_invalid");
    if (!config.isFreeShipping() && !(config.discountValue > 0))
        return QStringLiteral("spin_admin.coupon_value_required");
    // Exactly 100 percent passes and 100.5 does not. A fixed discount has no upper limit here.
    if (config.isPercent() && config.discountValue > 100)
        return QStringLiteral("spin_admin.coupon_percent_invalid");
    return std::nullopt;
}

// The drop index is a gap counted while the item is still in its old place, and taking the item
// out shifts later gaps by one. Moving item 1 to gap 3 puts it at index 2; moving item 3 to gap 1
// puts it at index 1.
int spinReorderTarget(int oldIndex, int dropIndex)
{
    return dropIndex > oldIndex ? dropIndex - 1 : dropIndex;
}

bool spinMoveItem(QList<SpinItemData> &items, int oldIndex, int dropIndex)
{
    const int target = spinReorderTarget(oldIndex, dropIndex);
    // QList::move needs both indexes to be valid, so a drop outside the list is refused before
    // anything changes.
    if (oldIndex < 0 || oldIndex >= items.size() || target < 0 || target >= items.size())
        return false;
    items.move(oldIndex, target);
    // All positions are renumbered from 0, so an item edited later is sent with the order now
    // shown.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].order = i;
    return true;
}

// Loading starts at once and its job is not awaited; a failed load reaches the user through the
// state's error.
SpinGameEditorCubit::SpinGameEditorCubit(std::shared_ptr<SpinAdminRepository> repository, QString gameId, QObject *parent)
    : Cubit(SpinEditorState{}, parent), m_repository(std::move(repository)), m_gameId(std::move(gameId))
{
    (void)load();
}

// Copies the state, changes the copy and emits it. The copy points to the same game object, so a
// change made inside the game also shows in earlier states; the version is what tells them apart.
void SpinGameEditorCubit::settle(const std::function<void(SpinEditorState &)> &change)
{
    SpinEditorState next = state();
    change(next);
    emit(next);
}

Job<> SpinGameEditorCubit::load()
{
    settle([](SpinEditorState &s) {
        s.loading = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    const QString id = m_gameId;
    try {
        SpinGameDetail game = co_await repository->getGame(id);
        // The baseline must be taken before the game is moved into the state below.
        m_storedGeneral = game.generalJson().toObject();
        const bool replaced = bool(state().game);
        settle([&](SpinEditorState &s) {
            s.loading = false;
            s.game = std::make_shared<SpinGameDetail>(std::move(game));
            // The first load leaves the version alone; a later one raises it, because a game
            // already shown is being replaced.
            if (replaced)
                s.version += 1;
        });
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("load", e);
        settle([&](SpinEditorState &s) {
            s.loading = false;
            s.error = text;
        });
        co_return;
    }
    // Statistics have their own try block: if they fail, the loaded game stays usable and no error
    // is set.
    try {
        const SpinStats stats = co_await repository->getStats(id);
        settle([&](SpinEditorState &s) { s.stats = stats; });
    } catch (const std::exception &e) {
        spinEditorFailure("stats", e);
    }
}

// Used after an item change and after a refused reorder. It clears the busy flag only on success
// and lets exceptions through, so each caller has to catch them and clear the flag itself.
Job<> SpinGameEditorCubit::reloadGame()
{
    const auto repository = m_repository;
    SpinGameDetail game = keepUnsavedGeneral(co_await repository->getGame(m_gameId));
    settle([&](SpinEditorState &s) {
        s.busyItems = false;
        s.game = std::make_shared<SpinGameDetail>(std::move(game));
        s.version += 1;
    });
}

Job<std::optional<QString>> SpinGameEditorCubit::saveGeneral()
{
    if (!state().game)
        co_return QStringLiteral("spin_admin.no_config");
    if (state().game->name.trimmed().isEmpty())
        co_return QStringLiteral("spin_admin.name_required");
    const json::OrderedObject body = state().game->generalJson();
    settle([](SpinEditorState &s) {
        s.savingGeneral = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    try {
        SpinGameDetail stored = co_await repository->updateGame(m_gameId, body);
        // The answer becomes both the baseline and the shown game, so the settings count as
        // unedited until the next change.
        m_storedGeneral = stored.generalJson().toObject();
        settle([&](SpinEditorState &s) {
            s.savingGeneral = false;
            s.game = std::make_shared<SpinGameDetail>(std::move(stored));
            s.version += 1;
        });
        co_return std::nullopt;
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("save", e);
        // The shown game keeps its edits after a failed save, so the user can try again. The text
        // goes to the caller and not into the state's error.
        settle([](SpinEditorState &s) { s.savingGeneral = false; });
        co_return text;
    }
}

Job<std::optional<QString>> SpinGameEditorCubit::toggleActive()
{
    if (!state().game)
        co_return QStringLiteral("spin_admin.no_config");
    const bool wanted = !state().game->isActive;
    settle([](SpinEditorState &s) {
        s.busyItems = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    try {
        // The answer is a whole game; merging it keeps settings that were edited but not yet
        // saved.
        SpinGameDetail answer = keepUnsavedGeneral(co_await repository->activateGame(m_gameId, wanted));
        settle([&](SpinEditorState &s) {
            s.busyItems = false;
            s.game = std::make_shared<SpinGameDetail>(std::move(answer));
            s.version += 1;
        });
        co_return std::nullopt;
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("switch", e);
        settle([](SpinEditorState &s) { s.busyItems = false; });
        co_return text;
    }
}

Job<std::optional<QString>> SpinGameEditorCubit::upsertItem(SpinItemData item)
{
    if (!state().game)
        co_return QStringLiteral("spin_admin.no_config");
    // Checked before the busy flag is set, so a refused item leaves the state as it was.
    if (const std::optional<QString> broken = validateSpinItem(item))
        co_return broken;
    settle([](SpinEditorState &s) {
        s.busyItems = true;
        s.error.reset();
    });
    // A new item goes to the end: with five items present it gets order 5. An existing item keeps
    // its own.
    if (!item.id)
        item.order = state().game->items.size();
    const auto repository = m_repository;
    const QString gameId = m_gameId;
    try {
        if (item.id)
            co_await repository->updateItem(*item.id, item.toJson());
        else
            co_await repository->addItem(gameId, item.toJson());
        // The item endpoints answer with the item alone, so the whole game is read again. Both
        // steps share one try block, so a returned text can also mean that the item was stored and
        // only the re-read failed.
        co_await reloadGame();
        co_return std::nullopt;
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("item", e);
        settle([](SpinEditorState &s) { s.busyItems = false; });
        co_return text;
    }
}

Job<std::optional<QString>> SpinGameEditorCubit::deleteItem(QString itemId)
{
    settle([](SpinEditorState &s) {
        s.busyItems = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    try {
        co_await repository->deleteItem(itemId);
        co_await reloadGame();
        co_return std::nullopt;
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("delete", e);
        settle([](SpinEditorState &s) { s.busyItems = false; });
        co_return text;
    }
}

Job<std::optional<QString>> SpinGameEditorCubit::reorder(int oldIndex, int dropIndex)
{
    if (!state().game)
        co_return std::nullopt;
    // The list is rearranged before the request, so the new order shows immediately. An impossible
    // drop ends quietly, without a message.
    if (!spinMoveItem(state().game->items, oldIndex, dropIndex))
        co_return std::nullopt;
    QStringList ids;
    // Items without an id cannot be named to the server and are left out of the sent order.
    for (const SpinItemData &item : state().game->items)
        if (item.id)
            ids.append(*item.id);
    settle([](SpinEditorState &s) {
        s.version += 1;
        s.busyItems = true;
    });
    bool refused = false;
    co_await sendOrder(std::move(ids), &refused);
    if (!refused)
        co_return std::nullopt;
    try {
        // The local list has already been moved, so after a refusal the server's order has to be
        // fetched again. The caller gets a text only if this re-read fails too.
        co_await reloadGame();
        co_return std::nullopt;
    } catch (const std::exception &e) {
        const QString text = spinEditorFailure("re-read", e);
        settle([](SpinEditorState &s) { s.busyItems = false; });
        co_return text;
    }
}

Job<> SpinGameEditorCubit::sendOrder(QStringList ids, bool *refused)
{
    // Only the newest drop's answer is shown: an older one would undo the newer order.
    const auto repository = m_repository;
    try {
        SpinGameDetail answer = keepUnsavedGeneral(co_await m_reorders.start(repository->reorderItems(m_gameId, ids)));
        settle([&](SpinEditorState &s) {
            s.busyItems = false;
            s.game = std::make_shared<SpinGameDetail>(std::move(answer));
            s.version += 1;
        });
    } catch (const std::exception &e) {
        spinEditorFailure("reorder", e);
        *refused = true;
    }
}

// Merges a server answer with the settings on screen. If the stored name is A, the user has typed
// B and the answer says A, the result carries B while the baseline stays A, so the edit still
// counts as unsaved next time.
SpinGameDetail SpinGameEditorCubit::keepUnsavedGeneral(SpinGameDetail answer)
{
    const SpinGameDetail *shown = state().game.get();
    // Must run before the next line replaces the baseline that this comparison needs.
    const bool edited = shown && shown->generalJson().toObject() != m_storedGeneral;
    // Taken before the shown values are copied in; otherwise the edits would pass for stored ones
    // and the next answer would drop them.
    m_storedGeneral = answer.generalJson().toObject();
    if (edited) {
        // Once one setting differs, all of them are kept from the screen, not just the edited one.
        // Items and the live flag still come from the answer.
        answer.name = shown->name;
        answer.descriptionEn = shown->descriptionEn;
        answer.descriptionKm = shown->descriptionKm;
        answer.isEnabled = shown->isEnabled;
        answer.priority = shown->priority;
        answer.costPerSpin = shown->costPerSpin;
        answer.freeSpinsPerDay = shown->freeSpinsPerDay;
        answer.maxSpinsPerDay = shown->maxSpinsPerDay;
        answer.themeColor = shown->themeColor;
        answer.startsAt = shown->startsAt;
        answer.endsAt = shown->endsAt;
    }
    return answer;
}

// Edits the shown game in place and sends nothing; the settings reach the server only through
// saveGeneral. Raising the version is what marks the change, since the state still points to the
// same object.
void SpinGameEditorCubit::mutate(const std::function<void(SpinGameDetail &)> &change)
{
    if (!state().game)
        return;
    change(*state().game);
    settle([](SpinEditorState &s) { s.version += 1; });
}

} // namespace zv
