#pragma once

#include "core/services/pos_shift_entity.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QTimer;
class QToolButton;

namespace zv {

// The selling screen's top bar: store, shift, clock, cashier and the back-office actions.
// It runs the actions it is handed and carries out none itself. Below 700 px of window width
// the actions other than the customer display move into a menu.
class PosTopBar final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onReports;
        std::function<void()> onSettings;
        std::function<void()> onCustomerDisplay;
        std::function<void()> onExchangeRate;
        // Absent: no close-shift entry.
        std::function<void()> onCloseShift;
        // Leaves the screen. Its arrow (and Esc) shows only where the screen fills the window
        // over another page; beside the shell's rail the rail leads away.
        std::function<void()> onBack;
    };
    using Clock = std::function<QDateTime()>;

    static constexpr int narrowBelow = 700;
    static constexpr int preferredHeight = 56;

    PosTopBar(QString storeName, std::optional<PosShiftEntity> shift, QString cashierName, Actions actions,
              QWidget *parent = nullptr, Clock clock = {});
    ~PosTopBar() override;

    // New values from the screen (after the shift was closed, say).
    void setShift(std::optional<PosShiftEntity> shift, std::function<void()> onCloseShift);
    // One clock step: reads the clock and shows its time (the 1 s timer calls this).
    void tick();

    bool isNarrow() const { return m_narrow; }
    bool showsBack() const { return m_backShown; }
    QDateTime shownTime() const { return m_now; }
    QString timeText() const;
    QString dateText() const;

    // `when` written with a CLDR date-format skeleton ("Hms", "yMMMEd") in `locale`.
    static QString formatSkeleton(const QDateTime &when, const QString &skeleton, const QString &locale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void arrangeFor(int windowWidth);
    QToolButton *actionButton(const QString &objectName, const QString &icon, const QString &tooltip,
                              std::function<void()> action);

    QString m_storeName;
    std::optional<PosShiftEntity> m_shift;
    QString m_cashierName;
    Actions m_actions;
    Clock m_clock;
    QDateTime m_now;
    bool m_narrow = false;
    bool m_backShown = false;
    bool m_built = false;
    QTimer *m_clockTimer;
    QHBoxLayout *m_row;
    QLabel *m_time = nullptr;
    QLabel *m_date = nullptr;
};

} // namespace zv
