/*
 * Draws the overview's top bar and lays out its summary figures. The period selector reports a
 * click through a callback and leaves its own state alone; its fill moves when setCurrent is
 * called. The summary grid builds four cells, picks one arrangement for all of them and takes the
 * row height from the cell width, or from the tallest content if that needs more. Each cell
 * measures and positions its children in the same method, so the height it reports matches the
 * layout it applies.
 */
#pragma once

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/display_format.h"
#include "feature/analytics/domain/entities/store_analytics_entities.h"
#include "feature/analytics/presentation/pages/store_overview_page.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// The overview's top bar and summary: the bar's decoration, the period selector, the four
// summary metrics and the comparison strip.
namespace zv {

// The inline keyword gives all files that include this header one shared object per colour.
inline const QColor kOverviewPageGreen(0x2E, 0x7D, 0x32);
inline const QColor kOverviewPageRed(0xC6, 0x28, 0x28);
inline const QColor kOverviewPageGrey(0x75, 0x75, 0x75);
inline const QColor kOverviewPageInk(0x1F, 0x23, 0x28);

QLabel *overviewPageLabel(const QString &text, TextRole role, const QColor &color, bool bold = false);
QLabel *overviewPageElided(const QString &text, TextRole role, const QColor &color, bool bold = false);

// The bar's decoration: a gradient of the primary colour with faint money and chart marks.
class OverviewHeaderBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Marks run from right to left and stop once the next right edge is no longer past the middle.
    // At width 400 the edges are 340 and 260, so the marks start at 296 and 224; the next edge,
    // 188, is below 200 and the third mark is left out.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor primary = AppTheme::current().scheme().primary;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, primary);
        gradient.setColorAt(1, primary.darker(125));
        painter.fillRect(rect(), gradient);
        QColor faint = AppTheme::current().scheme().onPrimary;
        faint.setAlphaF(0.12);
        const QString icons[] = {QStringLiteral("home_monetization"), QStringLiteral("home_assessment"),
                                 QStringLiteral("home_bar_chart")};
        const int sizes[] = {44, 36, 52};
        int x = width() - 60;
        for (int i = 0; i < 3 && x > width() / 2; ++i) {
            const QPixmap pix = SvgIcon::pixmap(icons[i], faint, sizes[i], devicePixelRatioF());
            // The marks sit alternately 6 px below and 6 px above the vertical centre.
            painter.drawPixmap(x - sizes[i], (height() - sizes[i]) / 2 + (i % 2 ? -6 : 6), pix);
            x -= sizes[i] + 36;
        }
    }
};

// Four equal segments; the chosen one's fill slides over in 180 ms.
class OverviewPeriodSelector final : public QWidget {
public:
    static constexpr int fillMs = 180;
    // Receives the code of the clicked period, not its index. It may stay unset, in which case
    // clicks do nothing.
    std::function<void(const QString &)> chosen;

    explicit OverviewPeriodSelector(QWidget *parent) : QWidget(parent), m_fill(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("overviewPeriodSelector"));
        setFixedHeight(36);
        setMinimumWidth(240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        m_fill->setDuration(fillMs);
        // Each animation step moves the drawn position only; m_index already holds the target.
        connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_at = v.toDouble();
            update();
        });
    }
    // Moves the selection without calling `chosen`, so an owner may call this from that callback
    // without a loop. The index is not checked and has to be 0 to 3.
    void setCurrent(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        if (isVisible()) {
            m_fill->stop();
            // Starting from the drawn position rather than the old index avoids a jump when the
            // choice changes during a slide: a fill caught at 1.5 on its way to 3 goes back from
            // 1.5 if 1 is chosen.
            m_fill->setStartValue(m_at);
            m_fill->setEndValue(double(index));
            m_fill->start();
        } else {
            m_at = index;
        }
        // The bold label follows m_index, so it switches at once while the fill is still
        // travelling.
        update();
    }
    int current() const { return m_index; }
    // Gives the area of one segment inside a 4 px border. At width 248 a segment is (248 - 8) / 4
    // = 60 wide, so index 2 starts at 4 + 120 = 124. Painting the texts and finding the clicked
    // segment both use it, which keeps them aligned.
    QRect segment(int index) const
    {
        const double w = (width() - 8) / 4.0;
        return QRectF(4 + index * w, 4, w, height() - 8).toRect();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF2, 0xF4, 0xF7));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        const double w = (width() - 8) / 4.0;
        painter.setBrush(AppTheme::current().scheme().primary);
        // The fill uses the fractional position and no rounding to whole pixels, so that it slides
        // smoothly.
        painter.drawRoundedRect(QRectF(4 + m_at * w, 4, w, height() - 8), 8, 8);
        const QStringList &codes = overviewPeriodCodes();
        // Keys pair with the period codes by position. Both lists need the same order, and the
        // codes may not outnumber the keys, since the loop below runs over the codes.
        const char *keys[] = {"seller.period.today", "seller.period.yesterday", "seller.period.days_7",
                              "seller.period.days_30"};
        QFont font = AppTheme::current().font(TextRole::labelLarge);
        for (int i = 0; i < codes.size(); ++i) {
            font.setBold(i == m_index);
            painter.setFont(font);
            painter.setPen(i == m_index ? AppTheme::current().scheme().onPrimary : kOverviewPageGrey);
            const QRect r = segment(i);
            // Measured with the font just set, because the bold text of the chosen segment is
            // wider and may need eliding sooner.
            painter.drawText(r, Qt::AlignCenter, QFontMetrics(font).elidedText(t(keys[i]), Qt::ElideRight, r.width() - 4));
        }
    }
    // The 4 px border belongs to no segment, so a release there is ignored. Releasing on the
    // current segment is reported as well.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        for (int i = 0; i < 4; ++i) {
            if (segment(i).contains(event->position().toPoint()) && chosen)
                chosen(overviewPeriodCodes().at(i));
        }
    }

private:
    QVariantAnimation *m_fill;
    int m_index = 0;
    // Where the fill is drawn, counted in segments and fractional during a slide: 1.5 lies halfway
    // between the second and third.
    double m_at = 0;
};

// One summary metric, in a lighter frame than the section cards (four cells share half a
// window): the icon tile with the value over the label beside it while both fit there, else
// the label beside the tile and the value across the cell under them.
class OverviewMetricCell final : public QFrame {
public:
    static constexpr int padX = 10, padY = 8, tileSize = 28, gap = 8;

    OverviewMetricCell(const QString &icon, const QColor &accent, const QColor &background, const QString &value,
                       const QString &label, QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("metricCard"));
        // The id selector keeps border and background on this frame; a bare rule would pass on to
        // the child widgets too.
        setStyleSheet(QStringLiteral("#metricCard{background:white;border:1px solid #EAECF0;border-radius:12px;}"));
        m_tile = plainLabel(this);
        m_tile->setFixedSize(tileSize, tileSize);
        m_tile->setAlignment(Qt::AlignCenter);
        m_tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;border:none;").arg(background.name()));
        m_tile->setPixmap(SvgIcon::pixmap(icon, accent, 16, devicePixelRatioF()));
        QFont valueFont = AppTheme::current().font(TextRole::titleMedium);
        valueFont.setBold(true);
        m_value = new OverviewFigureText(value, valueFont, kOverviewPageInk, 2, this);
        m_value->setObjectName(QStringLiteral("metricValue"));
        m_label = new OverviewFigureText(label, AppTheme::current().font(TextRole::bodySmall), kOverviewPageGrey, 2, this);
        m_label->setObjectName(QStringLiteral("metricLabel"));
    }
    // The height the cell's content needs at `width`.
    int contentHeight(int width, bool stacked) const { return place(width, false, stacked); }
    // Whether the value and label no longer fit beside the tile at `width`.
    bool needsStacking(int width) const
    {
        // At width 160 there are 160 - 20 - 28 - 8 = 104 px beside the tile, so a value or label
        // 105 px wide asks for stacking.
        const int beside = std::max(0, width - 2 * padX - tileSize - gap);
        return m_value->naturalWidth() > beside || m_label->naturalWidth() > beside;
    }
    // The cells of one grid share one arrangement.
    void setStacked(bool stacked)
    {
        if (stacked == m_stacked)
            return;
        m_stacked = stacked;
        // A change of arrangement need not change the cell's size, so no resize event can be
        // relied on to move the children.
        place(width(), true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        place(width(), true);
    }

private:
    int place(int width, bool apply) const { return place(width, apply, m_stacked); }
    // Returns the height needed at `width` and moves the children only if `apply` is set. Taking
    // `stacked` as an argument lets the grid ask about an arrangement the cell has not adopted
    // yet.
    int place(int width, bool apply, bool stacked) const
    {
        const int inner = std::max(0, width - 2 * padX);
        const int beside = std::max(0, inner - tileSize - gap);
        const int valueHeight = m_value->heightForWidth(beside);
        const int labelHeight = m_label->heightForWidth(beside);
        // A cell that does not fit stacks even when `stacked` is false, so its figure is not
        // squeezed beside the tile.
        if (!stacked && !needsStacking(width)) {
            const int texts = valueHeight + 2 + labelHeight;
            // With a value 24 high and a label 16 high the texts take 42, and the cell needs 42 +
            // 16 = 58.
            const int needed = std::max(tileSize, texts) + 2 * padY;
            if (apply) {
                // A cell lower than needed is laid out as if it had the needed height, which keeps
                // the top offsets from falling below the padding. In a cell 70 high those texts
                // start at 14 and the tile at 21.
                const int h = std::max(height(), needed);
                m_tile->move(padX, (h - tileSize) / 2);
                const int top = (h - texts) / 2;
                m_value->setGeometry(padX + tileSize + gap, top, beside, valueHeight);
                m_label->setGeometry(padX + tileSize + gap, top + valueHeight + 2, beside, labelHeight);
            }
            return needed;
        }
        // Tile and label share the first row. With a label 16 high and a value 24 high that row is
        // 28, and the cell needs 8 + 28 + 4 + 24 + 8 = 72.
        const int head = std::max(tileSize, labelHeight);
        const int wideValueHeight = m_value->heightForWidth(inner);
        const int needed = padY + head + 4 + wideValueHeight + padY;
        if (apply) {
            // Centres the content without its padding: 56 px in a cell 90 high starts at 17. The
            // lower bound keeps the top padding when the cell is too low.
            const int top = std::max(padY, (height() - (needed - 2 * padY)) / 2);
            m_tile->move(padX, top + (head - tileSize) / 2);
            m_label->setGeometry(padX + tileSize + gap, top + (head - labelHeight) / 2, beside, labelHeight);
            m_value->setGeometry(padX, top + head + 4, inner, wideValueHeight);
        }
        return needed;
    }

    QLabel *m_tile;
    OverviewFigureText *m_value;
    OverviewFigureText *m_label;
    bool m_stacked = false;
};

// The four summary metrics, 12 apart, in 4 or 2 columns with a height from the cell's ratio.
class OverviewSummaryGrid final : public QWidget {
public:
    // Reads the card only here: the figures become text in the cells, and the grid keeps no
    // reference to it.
    explicit OverviewSummaryGrid(const SummaryCard &card)
    {
        setObjectName(QStringLiteral("overviewSummaryGrid"));
        const auto &scheme = AppTheme::current().scheme();
        struct Metric {
            const char *icon;
            QColor accent, background;
            QString value;
            const char *key;
        };
        const Metric metrics[] = {
            {"home_monetization", AppTheme::current().primaryText(), scheme.primaryContainer,
             formatOverviewIncome(card.income, QLocale()), "seller.overview.summary_income"},
            {"home_shopping_bag", QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), fmt::count(card.orders),
             "seller.overview.summary_orders"},
            {"home_assessment", kOverviewPageGreen, QColor(0xE8, 0xF5, 0xE9), formatOverviewIncome(card.aov, QLocale()),
             "seller.overview.summary_aov"},
            {"refresh", kOverviewPageRed, QColor(0xFF, 0xEB, 0xEE), fmt::percent(card.refundRate),
             "seller.overview.summary_refund"},
        };
        for (const Metric &m : metrics)
            m_cells.append(new OverviewMetricCell(QLatin1String(m.icon), m.accent, m.background, m.value, t(m.key), this));
    }
    // The count divides in heightForWidth and place, so it must be at least 1.
    void setColumns(int columns)
    {
        if (columns == m_columns)
            return;
        m_columns = columns;
        // The height for a given width depends on the columns, so the parent layout has to ask
        // again. The cells are placed right away as well, in case the grid's size stays the same.
        updateGeometry();
        place(width());
    }
    int columns() const { return m_columns; }
    double cellRatio() const { return overviewSummaryCellRatio(overviewSummaryCellWidth(width(), m_columns)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up to whole rows: four cells give (4 + 1) / 2 = 2 rows in two columns and (4 + 3)
        // / 4 = 1 in four.
        const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
        // Rounding up keeps the last row from losing a fraction of a pixel: two rows of 70.3 and
        // one gap make 152.6, reported as 153.
        return int(std::ceil(rows * cellHeight(width) + (rows - 1) * 12));
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        place(event->size().width());
        QWidget::resizeEvent(event);
    }

private:
    void place(int width)
    {
        const double cell = overviewSummaryCellWidth(width, m_columns);
        const double h = cellHeight(width);
        // One cell that does not fit stacks them all, so the grid never mixes arrangements.
        const bool stacked = std::any_of(m_cells.cbegin(), m_cells.cend(),
                                         [cell](const OverviewMetricCell *c) { return c->needsStacking(int(cell)); });
        // Set before the geometry, so that the resize which follows already lays the children out
        // in the final arrangement.
        for (OverviewMetricCell *c : m_cells)
            c->setStacked(stacked);
        for (int i = 0; i < m_cells.size(); ++i) {
            // In two columns, index 3 lands in row 1, column 1, offset by one cell and one gap
            // both ways.
            const int r = i / m_columns, c = i % m_columns;
            m_cells[i]->setGeometry(QRectF(c * (cell + 12), r * (h + 12), cell, h).toRect());
        }
    }

    // The height of the cell's ratio, or more where a cell's figure needs it to be shown whole.
    double cellHeight(int width) const
    {
        const double cell = overviewSummaryCellWidth(width, m_columns);
        // The ratio is width over height: a cell 180 wide at ratio 2 is 90 high. If one cell's
        // content needs 98, every row becomes 98.
        double h = cell / overviewSummaryCellRatio(cell);
        const bool stacked = std::any_of(m_cells.cbegin(), m_cells.cend(),
                                         [cell](const OverviewMetricCell *c) { return c->needsStacking(int(cell)); });
        for (const OverviewMetricCell *c : m_cells)
            h = std::max(h, double(c->contentHeight(int(cell), stacked)));
        return h;
    }

    QList<OverviewMetricCell *> m_cells;
    int m_columns = 2;
};

QWidget *overviewComparisonStrip(const PeriodComparison &comparison);

} // namespace zv
