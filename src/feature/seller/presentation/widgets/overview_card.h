#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"
#include "feature/analytics/presentation/widgets/overview_money.h"

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <variant>

class QLabel;
class QVariantAnimation;

namespace zv {

class CachedShadow;
class StoreSummaryCubit;
class StoreRevenueCubit;

// The periods of the overview card, by index (their codes: overviewPeriodCodes()).
QStringList overviewPeriodLabelKeys();

// The orders as the one formatter writes counts (money: formatOverviewIncome).
QString formatOverviewOrders(qint64 orders, const QLocale &locale = QLocale());

// What the card shows for the two holders' states.
struct OverviewFigures {
    QString income;
    QString orders;
    RevenuePoints points;
    bool loading = false;
};
OverviewFigures overviewFigures(const StoreSummaryCubit *summary, const StoreRevenueCubit *revenue,
                                const QLocale &locale = QLocale());

// The sparkline: placeholder bars while loading, the no-data box for no points, else the
// last 14 points scaled to the largest revenue (0..1).
struct SparklineBars {
    enum class Mode { placeholder, noData, bars };
    Mode mode = Mode::noData;
    QList<double> values;
};
SparklineBars sparklineBars(const RevenuePoints &points, bool loading);
// A bar's height in pixels for a value of 0..1.
inline double revenueBarHeight(double value)
{
    return 24 * value + 4;
}

// Bars standing on the bottom of a 44 px box; height changes animate over 220 ms.
class RevenueBars final : public QWidget {
    Q_OBJECT
public:
    explicit RevenueBars(QWidget *parent = nullptr);
    void setBars(const QList<double> &values, const QColor &bar, const QColor &background);
    QList<double> values() const { return m_target; }
    // The bars' target heights in pixels (an empty list draws one bar of 0).
    QList<double> barHeights() const;
    // True once a change of heights has finished animating.
    bool isSettled() const { return m_progress >= 1; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_from;
    QList<double> m_target;
    QColor m_bar;
    QColor m_background;
    qreal m_progress = 1;
    QVariantAnimation *m_anim;
};

// The operations overview card: period chips, revenue bars, estimated income and valid
// orders. A chip chooses a period; a tap anywhere else opens the overview.
class OverviewCard final : public QWidget {
    Q_OBJECT
public:
    explicit OverviewCard(QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    void setFigures(const OverviewFigures &figures);

Q_SIGNALS:
    void periodChosen(int index);
    void opened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void styleChips();

    QList<QWidget *> m_chips;
    RevenueBars *m_bars;
    QLabel *m_noData;
    QLabel *m_income;
    QLabel *m_orders;
    QPointer<CachedShadow> m_shadow;
    int m_selected = 0;
    bool m_pressed = false;
};

} // namespace zv
