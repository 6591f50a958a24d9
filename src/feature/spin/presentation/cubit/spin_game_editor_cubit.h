#pragma once

#include "core/utils/job.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "shared/bloc/cubit.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class SpinAdminRepository;

// The game is shared, not copied: the general card and a reorder change it in place and raise
// `version`; an answered game is a new pointer.
struct SpinEditorState {
    bool loading = true;
    bool savingGeneral = false;
    bool busyItems = false;
    std::optional<QString> error;
    std::shared_ptr<SpinGameDetail> game;
    std::optional<SpinStats> stats;
    int version = 0;

    bool operator==(const SpinEditorState &) const = default;
};

// The first rule the item breaks, as a message key; none when it may be sent.
std::optional<QString> validateSpinItem(const SpinItemData &item);
// Where an item dropped at `dropIndex` lands: the list's drop index counts the dragged item
// in its old place.
int spinReorderTarget(int oldIndex, int dropIndex);
// The item moved in place and every order renumbered from 0; false when an index is outside.
bool spinMoveItem(QList<SpinItemData> &items, int oldIndex, int dropIndex);

// Messages are none on success, else a "spin_admin." key or the failure's text.
class SpinGameEditorCubit final : public Cubit<SpinEditorState> {
    Q_OBJECT
public:
    SpinGameEditorCubit(std::shared_ptr<SpinAdminRepository> repository, QString gameId, QObject *parent = nullptr);

    const QString &gameId() const { return m_gameId; }

    Job<> load();
    Job<std::optional<QString>> saveGeneral();
    Job<std::optional<QString>> toggleActive();
    Job<std::optional<QString>> upsertItem(SpinItemData item);
    Job<std::optional<QString>> deleteItem(QString itemId);
    // Moves the item at once and sends the new order. A refused order is read again silently;
    // the message is the failure's text only when that read fails too.
    Job<std::optional<QString>> reorder(int oldIndex, int dropIndex);
    // Runs `change` on the game shown, then tells the views.
    void mutate(const std::function<void(SpinGameDetail &)> &change);

private:
    Job<> reloadGame();
    // Sends the order; a later drop ends it unanswered. Its own Job<>, so that the drop it belongs
    // to still yields no message then. `refused` is set when the service refuses the order.
    Job<> sendOrder(QStringList ids, bool *refused);
    void settle(const std::function<void(SpinEditorState &)> &change);
    // An answer about items, order or the live switch: the general settings typed and not yet
    // saved stay in it, the rest is the service's.
    SpinGameDetail keepUnsavedGeneral(SpinGameDetail answer);

    std::shared_ptr<SpinAdminRepository> m_repository;
    QString m_gameId;
    Newest m_reorders;
    // The general settings as the service last gave or took them.
    QJsonObject m_storedGeneral;
};

} // namespace zv
