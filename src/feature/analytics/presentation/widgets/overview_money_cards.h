#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QWidget>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace zv {

class OverviewDonut;

// Lays its two parts side by side from `threshold` wide, else one above the other.
class OverviewWidthSwitch final : public QWidget {
    Q_OBJECT
public:
    OverviewWidthSwitch(int threshold, QWidget *first, QWidget *second, QWidget *parent = nullptr);
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    int m_threshold;
    QBoxLayout *m_layout;
    QWidget *m_first;
};

// Revenue by payment method, source or order type: chips, a donut and a legend of five.
class RevenueBreakdownCard final : public QWidget {
    Q_OBJECT
public:
    enum class Dimension { payment, source, type };
    static constexpr int legendLines = 5;

    explicit RevenueBreakdownCard(RevenueBreakdownPtr breakdown, QWidget *parent = nullptr);
    // New data keeps the chosen dimension and the touched section.
    void setBreakdown(RevenueBreakdownPtr breakdown);
    void setDimension(Dimension dimension);
    Dimension dimension() const { return m_dimension; }
    int touchedIndex() const { return m_touched; }
    OverviewDonut *donut() const { return m_donut; }

private:
    void render();
    QList<BreakdownSlice> slices() const;

    RevenueBreakdownPtr m_breakdown;
    Dimension m_dimension = Dimension::payment;
    int m_touched = -1;
    QButtonGroup *m_chips;
    QStackedLayout *m_stack;
    QLabel *m_empty;
    OverviewDonut *m_donut;
    QVBoxLayout *m_legend;
};

// How the period's basis amount divides: margin chips, a donut with its total in the hole,
// a legend, the nine-line statement and the missing-cost warning.
class ProfitLossPieCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int besideFrom = 520;

    ProfitLossPieCard(ProfitAndLossPtr profitAndLoss, bool isRefreshing, QWidget *parent = nullptr);
    void setProfitAndLoss(ProfitAndLossPtr profitAndLoss, bool isRefreshing);
    int touchedIndex() const { return m_touched; }
    OverviewDonut *donut() const { return m_donut; }

private:
    void render();

    ProfitAndLossPtr m_pnl;
    bool m_refreshing = false;
    int m_touched = -1;
    QLabel *m_period;
    QWidget *m_spinner;
    QWidget *m_chips;
    OverviewDonut *m_donut;
    QVBoxLayout *m_legend;
    QWidget *m_statement;
    QWidget *m_warning;
    QLabel *m_warningText;
};

} // namespace zv
