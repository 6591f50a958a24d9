/*
 * Declares the page widget that the "/coin-streak" route builds through fromRegistry, without a
 * parent. Callers outside reach the cubit and the scroll area through two accessors, while
 * handling of state, days, saving and toggling stays private. The cubit is held by shared pointer,
 * and the child widgets by plain pointers that start null.
 */
#pragma once

#include "core/utils/job.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class ArcSpinner;
class StreakAdminRepository;
struct StreakConfigAdmin;
class StreakConfigCubit;
class StreakRewardCurve;

// The administrators' daily streak on "/coin-streak": the enable switch, the reward curve,
// the seven-day editor with the grand day's bonus, the statistics and a floating save bar.
class StreakConfigPage final : public QWidget {
    Q_OBJECT
public:
    explicit StreakConfigPage(std::shared_ptr<StreakAdminRepository> repository, QWidget *parent = nullptr);
    ~StreakConfigPage() override;

    // Dereferences m_cubit without a check, so the page must hold a cubit before this is called.
    // The reference does not extend the cubit's life; don't keep it beyond the page.
    StreakConfigCubit &cubit() const { return *m_cubit; }
    QScrollArea *scroll() const { return m_scroll; }

    static StreakConfigPage *fromRegistry(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void rebuildDays();
    void showStats();
    void placeOverlays();
    void snack(const QString &text, const QColor &background);
    void save();
    Job<> runSave();
    void toggle();
    Job<> runToggle();

    std::shared_ptr<StreakConfigCubit> m_cubit;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_enableHint = nullptr;
    QAbstractButton *m_switch = nullptr;
    ArcSpinner *m_switchBusy = nullptr;
    StreakRewardCurve *m_curve = nullptr;
    QWidget *m_daysCard = nullptr;
    QVBoxLayout *m_dayRows = nullptr;
    QWidget *m_statsCard = nullptr;
    QList<QLabel *> m_statValues;
    QWidget *m_saveBar = nullptr;
    QPushButton *m_save = nullptr;
    ArcSpinner *m_saveBusy = nullptr;
    QLabel *m_snack = nullptr;
    // Empty until assigned. A shared_ptr may be declared on the forward-declared struct, so this
    // header needs no model include.
    std::shared_ptr<StreakConfigAdmin> m_keptRecord;
};

} // namespace zv
