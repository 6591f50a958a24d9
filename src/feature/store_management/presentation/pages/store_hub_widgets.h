#pragma once

// The hub's private pieces, shared by its page and tab files only.

#include "core/utils/job.h"
#include "feature/store_management/data/models/store_admin_models.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace zv {
class EasyRefreshController;
class EasyRefresher;
} // namespace zv

namespace zv::store_admin {

class StoreAdminMetaCubit;
class StoreManagementRepository;
class StoreRolesCubit;
class StoreStaffListCubit;
class StoreUsersCubit;

namespace hub {

// The access levels in the order the sheets offer them, and the assignment statuses.
QStringList accessLevels();
QStringList assignmentStatuses();

// The hub's four state holders, each made the first time it is asked for and loading for
// the store at once; all closed together. Sheets and dialogs get these same instances.
class StoreHubHolders final {
public:
    StoreHubHolders(QWidget *page, AdminStore store, std::shared_ptr<StoreManagementRepository> repository);
    ~StoreHubHolders();
    StoreHubHolders(const StoreHubHolders &) = delete;
    StoreHubHolders &operator=(const StoreHubHolders &) = delete;

    const AdminStore &store() const { return m_store; }
    QWidget *page() const { return m_page; }
    const std::shared_ptr<StoreManagementRepository> &repository() const { return m_repository; }

    StoreUsersCubit *users();
    StoreStaffListCubit *staff();
    StoreRolesCubit *roles();
    StoreAdminMetaCubit *meta();
    // Null while not made.
    StoreUsersCubit *madeUsers() const { return m_users.get(); }
    StoreStaffListCubit *madeStaff() const { return m_staff.get(); }
    StoreRolesCubit *madeRoles() const { return m_roles.get(); }
    StoreAdminMetaCubit *madeMeta() const { return m_meta.get(); }
    // Starts a load of the access meta without waiting (the first one when it is made).
    void reloadMeta();
    void closeAll();

    // The open assign sheet's account search debounce, and what its end runs.
    QPointer<QTimer> accountSearchTimer;
    std::function<void()> fireAccountSearch;

private:
    void startMetaLoad();

    QWidget *m_page;
    AdminStore m_store;
    std::shared_ptr<StoreManagementRepository> m_repository;
    std::unique_ptr<StoreUsersCubit> m_users;
    std::unique_ptr<StoreStaffListCubit> m_staff;
    std::unique_ptr<StoreRolesCubit> m_roles;
    std::unique_ptr<StoreAdminMetaCubit> m_meta;
};

// The large icon and the message of an empty tab, both muted, centred.
QWidget *hubEmptyView(const QString &icon, const QString &message, QWidget *parent);
// An error icon, the message and a "common.retry" button that runs `retry` on every press.
QWidget *hubErrorView(const QString &message, std::function<void()> retry, QWidget *parent);
// Small semi-bold text in a pill of `background`.
QLabel *hubChipLabel(const QString &text, const QColor &background, QWidget *parent);
// The status text as it is: "active" green, "suspended" red, anything else grey.
QLabel *hubStatusLabel(const QString &status, QWidget *parent);
QColor hubStatusColour(const QString &status);
// A round avatar with the name's first character in upper case, "?" for no name.
QLabel *hubAvatar(const QString &name, int radius, const QColor &background, const QColor &foreground, QWidget *parent);
QString hubInitial(const QString &name);
// An outlined card that reports a left click released over it while enabled.
class HubTapCard final : public QFrame {
public:
    HubTapCard(const QString &objectName, QWidget *parent);
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
// One line of text cut with an ellipsis when it does not fit; the whole text as tooltip.
QLabel *hubElidedLabel(const QString &text, QWidget *parent);
// A small spinner for a busy button.
QWidget *hubSmallSpinner(QWidget *parent);
// What a tab shows: its loading view, its error view, or its pull-to-refresh list with a
// floating button at the bottom right. The list keeps room below its last card for it.
class HubTabFrame final : public QWidget {
    Q_OBJECT
public:
    HubTabFrame(const QString &objectName, QWidget *parent);
    ~HubTabFrame() override;

    QPushButton *floatingButton() const { return m_fab; }
    void setFloatingButton(const QString &text, std::function<void()> onPress);
    // What the pull and the error view's retry run; `failed` tells afterwards whether the
    // load failed, and the pull tells the controller so, then that no more pages come.
    void setLoader(std::function<Job<>()> load, std::function<bool()> failed);

    // While nothing is listed: the loading view (`spinner` a centred spinner, else the
    // shared loading view) or the error view with the error or "common.error_occurred".
    // False when the list is to be shown.
    bool showStatus(StoreManagementStatus status, bool empty, const std::optional<QString> &error, bool spinner);
    // The list with `cards` 8 px apart, or with the empty view 45 % of the window high.
    void showList(const QList<QWidget *> &cards, const QString &emptyIcon, const QString &emptyMessage);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showOnly(QWidget *view);
    Job<> pull();
    void placeFab();

    std::shared_ptr<EasyRefreshController> m_controller;
    QScrollArea *m_scroll;
    EasyRefresher *m_refresher;
    QWidget *m_other = nullptr;
    QPushButton *m_fab;
    std::function<Job<>()> m_load;
    std::function<bool()> m_failed;
};

// Loads `holder` for the store while it still exists.
template <class Holder> Job<> loadWhileAlive(QPointer<Holder> holder, QString storeId)
{
    if (holder)
        co_await holder->load(storeId);
}

// A tab's loader over one of the hub's list holders: its load, and whether that failed.
template <class Holder> void setHubLoader(HubTabFrame *frame, Holder *holder, const QString &storeId)
{
    QPointer<Holder> alive(holder);
    frame->setLoader([alive, storeId] { return loadWhileAlive(alive, storeId); },
                     [alive] { return !alive || alive->state().status == StoreManagementStatus::error; });
}

QWidget *createAccessTab(StoreHubHolders &holders, QWidget *parent);
QWidget *createStaffTab(StoreHubHolders &holders, QWidget *parent);
QWidget *createRolesTab(StoreHubHolders &holders, QWidget *parent);

} // namespace hub
} // namespace zv::store_admin
