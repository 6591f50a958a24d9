#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace zv {

// Cells of one shape in a fixed number of columns, `gap` apart both ways. Each cell's
// width-to-height ratio comes from its width, so the grid's height follows its width.
class CoinCellGrid final : public QWidget {
    Q_OBJECT
public:
    using Ratio = std::function<double(double cellWidth)>;

    CoinCellGrid(int columns, Ratio ratio, int gap = 12, QWidget *parent = nullptr);
    // Cells as tall as their content: each row takes the height of its tallest cell.
    static CoinCellGrid *fittingContent(int columns, int gap = 12, QWidget *parent = nullptr);

    void addCell(QWidget *cell);
    int columns() const { return m_columns; }
    double cellWidthFor(int width) const;
    double ratioFor(int width) const;
    // The shape at the present width.
    double cellWidth() const { return cellWidthFor(width()); }
    double ratio() const { return ratioFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QList<int> rowHeights(int width) const;

    int m_columns;
    Ratio m_ratio;
    int m_gap;
    QList<QWidget *> m_cells;
    bool m_fitContent = false;
};

// Small widgets in a row that wraps onto further rows when the room runs out.
class CoinFlowRow final : public QWidget {
    Q_OBJECT
public:
    explicit CoinFlowRow(QWidget *parent = nullptr, int gap = 12);

    void add(QWidget *item);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool place) const;

    int m_gap;
    QList<QWidget *> m_items;
};

} // namespace zv
