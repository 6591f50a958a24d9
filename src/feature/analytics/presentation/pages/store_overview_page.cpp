#include "feature/analytics/presentation/pages/store_overview_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/routing/page_cover_event.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/async.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/store_breakdown_cubit.h"
#include "feature/analytics/presentation/cubit/store_customers_cubit.h"
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"
#include "feature/analytics/presentation/cubit/store_profit_loss_cubit.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "feature/analytics/presentation/widgets/overview_activity_cards.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_money_cards.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "feature/analytics/presentation/widgets/revenue_cards.h"
#include "shared/widgets/app_error_boundary.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace zv {

namespace {

const QString kOverviewPageTag = QStringLiteral("[StoreOverview]");
const char *const overviewChannelKeys[] = {"seller.overview.query_type.all", "seller.overview.query_type.online",
                                           "seller.overview.query_type.pos"};
const QColor kOverviewPageGreen(0x2E, 0x7D, 0x32);
const QColor kOverviewPageRed(0xC6, 0x28, 0x28);
const QColor kOverviewPageGrey(0x75, 0x75, 0x75);
const QColor kOverviewPageInk(0x1F, 0x23, 0x28);

QLabel *overviewPageLabel(const QString &text, TextRole role, const QColor &color, bool bold = false)
{
    return plainLabel(text, PlainLook{role, color, bold ? 700 : 400, false});
}

QLabel *overviewPageElided(const QString &text, TextRole role, const QColor &color, bool bold = false)
{
    auto *label = overviewPageLabel(text, role, color, bold);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(20);
    return label;
}

// The bar's decoration: a gradient of the primary colour with faint money and chart marks.
class OverviewHeaderBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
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
            painter.drawPixmap(x - sizes[i], (height() - sizes[i]) / 2 + (i % 2 ? -6 : 6), pix);
            x -= sizes[i] + 36;
        }
    }
};

// Four equal segments; the chosen one's fill slides over in 180 ms.
class OverviewPeriodSelector final : public QWidget {
public:
    static constexpr int fillMs = 180;
    std::function<void(const QString &)> chosen;

    explicit OverviewPeriodSelector(QWidget *parent) : QWidget(parent), m_fill(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("overviewPeriodSelector"));
        setFixedHeight(36);
        setMinimumWidth(240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        m_fill->setDuration(fillMs);
        connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_at = v.toDouble();
            update();
        });
    }
    void setCurrent(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        if (isVisible()) {
            m_fill->stop();
            m_fill->setStartValue(m_at);
            m_fill->setEndValue(double(index));
            m_fill->start();
        } else {
            m_at = index;
        }
        update();
    }
    int current() const { return m_index; }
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
        painter.drawRoundedRect(QRectF(4 + m_at * w, 4, w, height() - 8), 8, 8);
        const QStringList &codes = overviewPeriodCodes();
        const char *keys[] = {"seller.period.today", "seller.period.yesterday", "seller.period.days_7",
                              "seller.period.days_30"};
        QFont font = AppTheme::current().font(TextRole::labelLarge);
        for (int i = 0; i < codes.size(); ++i) {
            font.setBold(i == m_index);
            painter.setFont(font);
            painter.setPen(i == m_index ? AppTheme::current().scheme().onPrimary : kOverviewPageGrey);
            const QRect r = segment(i);
            painter.drawText(r, Qt::AlignCenter, QFontMetrics(font).elidedText(t(keys[i]), Qt::ElideRight, r.width() - 4));
        }
    }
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
        const int beside = std::max(0, width - 2 * padX - tileSize - gap);
        return m_value->naturalWidth() > beside || m_label->naturalWidth() > beside;
    }
    // The cells of one grid share one arrangement.
    void setStacked(bool stacked)
    {
        if (stacked == m_stacked)
            return;
        m_stacked = stacked;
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
    int place(int width, bool apply, bool stacked) const
    {
        const int inner = std::max(0, width - 2 * padX);
        const int beside = std::max(0, inner - tileSize - gap);
        const int valueHeight = m_value->heightForWidth(beside);
        const int labelHeight = m_label->heightForWidth(beside);
        if (!stacked && !needsStacking(width)) {
            const int texts = valueHeight + 2 + labelHeight;
            const int needed = std::max(tileSize, texts) + 2 * padY;
            if (apply) {
                const int h = std::max(height(), needed);
                m_tile->move(padX, (h - tileSize) / 2);
                const int top = (h - texts) / 2;
                m_value->setGeometry(padX + tileSize + gap, top, beside, valueHeight);
                m_label->setGeometry(padX + tileSize + gap, top + valueHeight + 2, beside, labelHeight);
            }
            return needed;
        }
        const int head = std::max(tileSize, labelHeight);
        const int wideValueHeight = m_value->heightForWidth(inner);
        const int needed = padY + head + 4 + wideValueHeight + padY;
        if (apply) {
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
    explicit OverviewSummaryGrid(const SummaryCard &card)
    {
        setObjectName(QStringLiteral("overviewSummaryGrid"));
        const auto &scheme = AppTheme::current().scheme();
        const QLocale locale = overviewNumberLocale(QLocale());
        struct Metric {
            const char *icon;
            QColor accent, background;
            QString value;
            const char *key;
        };
        const Metric metrics[] = {
            {"home_monetization", AppTheme::current().primaryText(), scheme.primaryContainer,
             formatOverviewIncome(card.income, QLocale()), "seller.overview.summary_income"},
            {"home_shopping_bag", QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), locale.toString(card.orders),
             "seller.overview.summary_orders"},
            {"home_assessment", kOverviewPageGreen, QColor(0xE8, 0xF5, 0xE9), formatOverviewIncome(card.aov, QLocale()),
             "seller.overview.summary_aov"},
            {"refresh", kOverviewPageRed, QColor(0xFF, 0xEB, 0xEE), QString::number(card.refundRate, 'f', 1) + QLatin1Char('%'),
             "seller.overview.summary_refund"},
        };
        for (const Metric &m : metrics)
            m_cells.append(new OverviewMetricCell(QLatin1String(m.icon), m.accent, m.background, m.value, t(m.key), this));
    }
    void setColumns(int columns)
    {
        if (columns == m_columns)
            return;
        m_columns = columns;
        updateGeometry();
        place(width());
    }
    int columns() const { return m_columns; }
    double cellRatio() const { return overviewSummaryCellRatio(overviewSummaryCellWidth(width(), m_columns)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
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
        const bool stacked = std::any_of(m_cells.cbegin(), m_cells.cend(),
                                         [cell](const OverviewMetricCell *c) { return c->needsStacking(int(cell)); });
        for (OverviewMetricCell *c : m_cells)
            c->setStacked(stacked);
        for (int i = 0; i < m_cells.size(); ++i) {
            const int r = i / m_columns, c = i % m_columns;
            m_cells[i]->setGeometry(QRectF(c * (cell + 12), r * (h + 12), cell, h).toRect());
        }
    }

    // The height of the cell's ratio, or more where a cell's figure needs it to be shown whole.
    double cellHeight(int width) const
    {
        const double cell = overviewSummaryCellWidth(width, m_columns);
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

QWidget *overviewComparisonStrip(const PeriodComparison &comparison)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("overviewComparisonStrip"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = plainLabel(QString());
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_assessment"), AppTheme::current().primaryText(), 18,
                                    content->devicePixelRatioF()));
    header->addWidget(icon);
    const auto range = comparison.hasPreviousRange()
                           ? overviewPreviousRangeLabel(comparison.previousFrom, comparison.previousTo, QLocale())
                           : std::nullopt;
    auto *title = overviewPageElided(range ? t("seller.overview.comparison_vs_range", {{"range", *range}})
                                           : t("seller.overview.comparison_vs_previous"),
                                     TextRole::titleSmall, kOverviewPageInk, true);
    title->setObjectName(QStringLiteral("comparisonTitle"));
    header->addWidget(title, 1);
    column->addLayout(header);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    struct Item {
        const char *key;
        double pct, delta;
        QString prefix;
    };
    const Item items[] = {{"seller.overview.summary_income", comparison.incomePct, comparison.incomeDelta, QStringLiteral("$")},
                          {"seller.overview.summary_orders", comparison.ordersPct, double(comparison.ordersDelta), QString()},
                          {"seller.overview.summary_aov", comparison.aovPct, comparison.aovDelta, QStringLiteral("$")}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto *line = new QFrame;
            line->setFixedWidth(1);
            line->setStyleSheet(QStringLiteral("background:#EAECF0;"));
            row->addWidget(line);
        }
        const Item &item = items[i];
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        auto *label = overviewPageElided(t(item.key), TextRole::bodySmall, kOverviewPageGrey);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        const bool up = overviewChangeIsUp(item.pct);
        const QColor color = up ? kOverviewPageGreen : kOverviewPageRed;
        auto *pill = overviewPageLabel((up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + overviewChangeText(item.pct),
                                       TextRole::labelMedium, color, true);
        pill->setObjectName(QStringLiteral("comparisonChange"));
        pill->setProperty("up", up);
        QColor tint = color;
        tint.setAlphaF(0.1);
        pill->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;padding:2px 8px;").arg(tint.name(QColor::HexArgb)));
        box->addWidget(pill, 0, Qt::AlignHCenter);
        auto *difference = new OverviewFigureText(overviewDifferenceText(item.delta, item.prefix),
                                                  AppTheme::current().font(TextRole::bodySmall), kOverviewPageGrey);
        difference->setObjectName(QStringLiteral("comparisonDifference"));
        difference->setAlignment(Qt::AlignCenter);
        box->addWidget(difference);
        row->addLayout(box, 1);
    }
    column->addLayout(row);
    return new CardContainer(content);
}

// One section's place: shows one content at a time.
class OverviewSectionSlot final : public QWidget {
public:
    explicit OverviewSectionSlot(const char *name)
    {
        setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
    }
    void show(QWidget *content)
    {
        if (content == m_content)
            return;
        if (m_content) {
            layout()->removeWidget(m_content);
            retireWidget(m_content);
        }
        m_content = content;
        if (m_content)
            layout()->addWidget(m_content);
        setVisible(m_content != nullptr);
    }
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
};

QWidget *overviewColumnOf(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget *w : widgets)
        column->addWidget(w);
    return box;
}

} // namespace

const QStringList &overviewPeriodCodes()
{
    static const QStringList codes{QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("7d"),
                                   QStringLiteral("30d")};
    return codes;
}

struct StoreOverviewView::Parts {
    OverviewPeriodSelector *periodSelector = nullptr;
    QComboBox *channel = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *body = nullptr;
    QBoxLayout *columns = nullptr;
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;
    QList<QWidget *> order; // the one-column order of the section blocks
    OverviewSectionSlot *summary = nullptr;
    OverviewSectionSlot *pending = nullptr;
    OverviewSectionSlot *stock = nullptr;
    OverviewSectionSlot *revenue = nullptr;
    OverviewSectionSlot *breakdown = nullptr;
    OverviewSectionSlot *profitLoss = nullptr;
    OverviewSectionSlot *orders = nullptr;
    OverviewSectionSlot *customers = nullptr;
    QWidget *stockBlock = nullptr, *revenueBlock = nullptr, *breakdownBlock = nullptr, *profitLossBlock = nullptr,
            *ordersBlock = nullptr, *customersBlock = nullptr;
    QLabel *title = nullptr;
    QList<std::pair<SectionHeader *, const char *>> headers; // with their text keys
    std::shared_ptr<EasyRefreshController> refresh;
    QPointer<QWidget> gridWidget; // the summary grid shown, if any
    OverviewSummaryGrid *grid() const { return gridWidget ? static_cast<OverviewSummaryGrid *>(gridWidget.data()) : nullptr; }
};

StoreOverviewView::StoreOverviewView(std::shared_ptr<StoreAnalyticsRepository> repository, Navigator *navigator,
                                     std::function<void()> onRead, QWidget *parent)
    : QWidget(parent), m_navigator(navigator), m_onRead(std::move(onRead)), m_parts(std::make_unique<Parts>())
{
    if (!repository)
        throw std::runtime_error("The store analytics are not available.");
    setObjectName(QStringLiteral("storeOverviewView"));
    m_summary = std::make_unique<StoreSummaryCubit>(repository);
    m_revenue = std::make_unique<StoreRevenueCubit>(repository);
    m_breakdown = std::make_unique<StoreBreakdownCubit>(repository);
    m_profitLoss = std::make_unique<StoreProfitLossCubit>(repository);
    m_orders = std::make_unique<StoreOrdersCubit>(repository);
    m_customers = std::make_unique<StoreCustomersCubit>(repository);
    m_stockLevel = std::make_unique<StoreStockLevelCubit>(repository);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar stays pinned over the scrolling sections, and the selectors under it.
    auto *bar = new OverviewHeaderBackground(this);
    bar->setObjectName(QStringLiteral("overviewAppBar"));
    bar->setFixedHeight(64);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("overviewBack"));
    back->setIcon(SvgIcon::icon(QStringLiteral("arrow_back"), AppTheme::current().scheme().onPrimary, 22));
    back->setAutoRaise(true);
    back->setIconSize(QSize(22, 22));
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::holding(this))
            nav->pop();
    });
    barRow->addWidget(back);
    auto *title = overviewPageElided(t("seller.overview.title"), TextRole::titleLarge, AppTheme::current().scheme().onPrimary, true);
    title->setObjectName(QStringLiteral("overviewTitle"));
    m_parts->title = title;
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("overviewSelectorBar"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#overviewSelectorBar{background:%1;border-bottom:1px solid #EAECF0;}")
                             .arg(AppTheme::current().pageBackground().name()));
    strip->setFixedHeight(56);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 10, 16, 10);
    stripRow->setSpacing(12);
    m_parts->periodSelector = new OverviewPeriodSelector(strip);
    m_parts->periodSelector->chosen = [this](const QString &code) { changePeriod(code); };
    stripRow->addWidget(m_parts->periodSelector, 1);
    m_parts->channel = new QComboBox(strip);
    m_parts->channel->setObjectName(QStringLiteral("overviewChannel"));
    m_parts->channel->setAccessibleName(t("seller.overview.query_type.title"));
    m_parts->channel->setToolTip(t("seller.overview.query_type.title"));
    for (int i = 0; i < 3; ++i) {
        m_parts->channel->addItem(t(overviewChannelKeys[i]), i);
        m_parts->channel->setItemData(i, i == 0 ? AppTheme::current().primaryText() : kOverviewPageGrey, Qt::ForegroundRole);
    }
    m_parts->channel->setMinimumWidth(130);
    connect(m_parts->channel, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            changeQueryType(SalesQueryType(m_parts->channel->itemData(index).toInt()));
    });
    stripRow->addWidget(m_parts->channel);
    column->addWidget(strip);

    m_parts->scroll = new QScrollArea(this);
    m_parts->scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_parts->scroll->setWidgetResizable(true);
    m_parts->scroll->setFrameShape(QFrame::NoFrame);
    m_parts->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts->body = new QWidget;
    m_parts->body->setObjectName(QStringLiteral("overviewBody"));
    m_parts->scroll->setWidget(m_parts->body);
    m_parts->refresh = std::make_shared<EasyRefreshController>();
    auto *refresher = new EasyRefresher(m_parts->refresh, m_parts->scroll, this);
    refresher->setObjectName(QStringLiteral("overviewRefresher"));
    refresher->setOnRefresh([this] { pullToRefresh(); });
    column->addWidget(refresher, 1);

    buildSections();
    arrange();

    connect(m_summary.get(), &StateHolder::stateChanged, this, [this] { renderSummary(); });
    connect(m_revenue.get(), &StateHolder::stateChanged, this, [this] { renderRevenue(); });
    connect(m_breakdown.get(), &StateHolder::stateChanged, this, [this] { renderBreakdown(); });
    connect(m_profitLoss.get(), &StateHolder::stateChanged, this, [this] { renderProfitLoss(); });
    connect(m_orders.get(), &StateHolder::stateChanged, this, [this] {
        renderOrders();
        renderPending();
    });
    connect(m_customers.get(), &StateHolder::stateChanged, this, [this] { renderCustomers(); });
    connect(m_stockLevel.get(), &StateHolder::stateChanged, this, [this] { renderStock(); });
    renderAll();
    onLanguageChange(this, [this] { retranslate(); });

    // Every holder starts with today for all channels, as the selectors do.
    (void)m_summary->load();
    (void)m_revenue->load();
    (void)m_breakdown->load();
    (void)m_profitLoss->load();
    (void)m_orders->load();
    m_orders->startAutoRefresh();
    (void)m_customers->load();
    (void)m_stockLevel->load();
    if (m_onRead)
        m_onRead();
}

StoreOverviewView::~StoreOverviewView()
{
    for (StateHolder *holder : std::initializer_list<StateHolder *>{m_summary.get(), m_revenue.get(), m_breakdown.get(),
                                                                    m_profitLoss.get(), m_orders.get(), m_customers.get(),
                                                                    m_stockLevel.get()})
        holder->close();
}

void StoreOverviewView::buildSections()
{
    Parts &p = *m_parts;
    p.summary = new OverviewSectionSlot("overviewSummarySection");
    p.pending = new OverviewSectionSlot("overviewPendingSection");
    p.stock = new OverviewSectionSlot("overviewStockSection");
    p.revenue = new OverviewSectionSlot("overviewRevenueSection");
    p.breakdown = new OverviewSectionSlot("overviewBreakdownSection");
    p.profitLoss = new OverviewSectionSlot("overviewProfitLossSection");
    p.orders = new OverviewSectionSlot("overviewOrdersSection");
    p.customers = new OverviewSectionSlot("overviewCustomersSection");
    const auto block = [&p](const char *key, QWidget *section) {
        auto *header = new SectionHeader(t(key));
        p.headers.append({header, key});
        return overviewColumnOf({header, section});
    };
    p.stockBlock = block("seller.overview.stock_level_title", p.stock);
    p.revenueBlock = block("seller.overview.revenue_title", p.revenue);
    p.breakdownBlock = block("seller.overview.breakdown_title", p.breakdown);
    p.profitLossBlock = block("seller.overview.pnl_title", p.profitLoss);
    p.ordersBlock = block("seller.overview.order_stats_title", p.orders);
    p.customersBlock = block("seller.overview.customers_title", p.customers);
    p.order = {p.summary, p.pending, p.stockBlock, p.revenueBlock, p.breakdownBlock, p.profitLossBlock, p.ordersBlock,
               p.customersBlock};

    p.columns = new QBoxLayout(QBoxLayout::LeftToRight, p.body);
    p.columns->setSpacing(20);
    auto *leftBox = new QWidget(p.body);
    leftBox->setObjectName(QStringLiteral("overviewLeftColumn"));
    auto *rightBox = new QWidget(p.body);
    rightBox->setObjectName(QStringLiteral("overviewRightColumn"));
    p.left = new QVBoxLayout(leftBox);
    p.right = new QVBoxLayout(rightBox);
    for (QVBoxLayout *c : {p.left, p.right}) {
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(20);
    }
    p.columns->addWidget(leftBox, 1, Qt::AlignTop);
    p.columns->addWidget(rightBox, 1, Qt::AlignTop);
}

void StoreOverviewView::arrange()
{
    Parts &p = *m_parts;
    const int width = this->width();
    m_twoColumns = overviewUsesTwoColumns(width);
    const int side = width >= 950 ? 24 : width >= 600 ? 16 : 12;
    p.columns->setContentsMargins(side, 16, side, 24);
    for (QWidget *w : p.order) {
        p.left->removeWidget(w);
        p.right->removeWidget(w);
    }
    while (p.left->count())
        delete p.left->takeAt(0);
    while (p.right->count())
        delete p.right->takeAt(0);
    if (m_twoColumns) {
        for (QWidget *w : std::initializer_list<QWidget *>{p.summary, p.pending, p.stockBlock, p.customersBlock})
            p.left->addWidget(w);
        for (QWidget *w : {p.revenueBlock, p.breakdownBlock, p.profitLossBlock, p.ordersBlock})
            p.right->addWidget(w);
        p.right->parentWidget()->show();
    } else {
        for (QWidget *w : p.order)
            p.left->addWidget(w);
        p.right->parentWidget()->hide();
    }
    p.left->addStretch(1);
    p.right->addStretch(1);
    p.pending->setVisible(p.pending->content() != nullptr);
    if (auto *grid = p.grid())
        grid->setColumns(overviewSummaryColumns(width));
}

void StoreOverviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Beside the rail the view is narrower than its window: its own width decides.
    const int width = event->size().width();
    if (overviewUsesTwoColumns(width) != m_twoColumns)
        arrange();
    if (auto *grid = m_parts->grid())
        grid->setColumns(overviewSummaryColumns(width));
}

bool StoreOverviewView::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        arrange();
        // As the shell's first page there is nothing to go back to.
        Navigator *nav = Navigator::holding(this);
        if (auto *back = findChild<QToolButton *>(QStringLiteral("overviewBack")))
            back->setVisible(nav && nav->canPop());
    }
    return QWidget::event(event);
}

void StoreOverviewView::renderAll()
{
    renderSummary();
    renderPending();
    renderStock();
    renderRevenue();
    renderBreakdown();
    renderProfitLoss();
    renderOrders();
    renderCustomers();
}

void StoreOverviewView::retranslate()
{
    Parts &p = *m_parts;
    p.title->setText(t("seller.overview.title"));
    for (int i = 0; i < 3; ++i)
        p.channel->setItemText(i, t(overviewChannelKeys[i]));
    p.channel->setAccessibleName(t("seller.overview.query_type.title"));
    p.channel->setToolTip(t("seller.overview.query_type.title"));
    p.periodSelector->update();
    for (const auto &[header, key] : std::as_const(p.headers))
        header->setTitle(t(key));
    // Cards updated in place would keep their old texts: each section is drawn anew.
    for (OverviewSectionSlot *slot : {p.summary, p.pending, p.stock, p.revenue, p.breakdown, p.profitLoss, p.orders,
                                      p.customers})
        slot->show(nullptr);
    renderAll();
}

void StoreOverviewView::loadAll(const QString &period, SalesQueryType type, bool forceRefresh)
{
    (void)m_summary->load(period, type, forceRefresh);
    (void)m_revenue->load(period, type, forceRefresh);
    (void)m_breakdown->load(period, type, forceRefresh);
    (void)m_profitLoss->load(period, type, forceRefresh);
    (void)m_orders->load(period, type, forceRefresh);
    (void)m_customers->load(period, forceRefresh);
    if (forceRefresh)
        (void)m_stockLevel->load(true);
    if (m_onRead)
        m_onRead();
}

void StoreOverviewView::pause()
{
    m_orders->stopAutoRefresh();
}

void StoreOverviewView::resume(bool refresh)
{
    if (refresh) {
        // Silent where the holders allow it, so that nothing on screen jumps on the way back.
        (void)m_summary->load(m_period, m_queryType);
        (void)m_revenue->load(m_period, m_queryType);
        (void)m_breakdown->load(m_period, m_queryType);
        (void)m_profitLoss->load(m_period, m_queryType);
        (void)m_orders->load(m_period, m_queryType, false, true);
        (void)m_customers->load(m_period);
        (void)m_stockLevel->load();
        if (m_onRead)
            m_onRead();
    }
    m_orders->startAutoRefresh();
}

void StoreOverviewView::changePeriod(const QString &code)
{
    if (code == m_period)
        return;
    m_period = code;
    syncSelectors();
    loadAll(m_period, m_queryType, false);
}

void StoreOverviewView::changeQueryType(SalesQueryType type)
{
    if (type == m_queryType)
        return;
    m_queryType = type;
    syncSelectors();
    loadAll(m_period, m_queryType, false);
}

void StoreOverviewView::pullToRefresh()
{
    loadAll(m_period, m_queryType, true);
    // The indicator closes at once; each section shows its own progress.
    m_parts->refresh->refreshCompleted();
}

void StoreOverviewView::syncSelectors()
{
    m_parts->periodSelector->setCurrent(int(overviewPeriodCodes().indexOf(m_period)));
    m_parts->channel->setCurrentIndex(int(m_queryType));
}

void StoreOverviewView::renderSummary()
{
    const StoreSummaryState &state = m_summary->state();
    OverviewSectionSlot *slot = m_parts->summary;
    if (const auto *loaded = std::get_if<StoreSummaryLoaded>(&state)) {
        auto *box = overviewColumnOf({});
        auto *grid = new OverviewSummaryGrid(loaded->card ? *loaded->card : SummaryCard{});
        grid->setColumns(overviewSummaryColumns(width()));
        m_parts->gridWidget = grid;
        box->layout()->addWidget(grid);
        box->layout()->addWidget(overviewComparisonStrip(loaded->comparison ? *loaded->comparison : PeriodComparison{}));
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreSummaryError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_summary->load(period, m_summary->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderPending()
{
    const auto *loaded = std::get_if<StoreOrdersLoaded>(&m_orders->state());
    if (!loaded || loaded->pendingOrders.isEmpty()) {
        m_parts->pending->show(nullptr);
        return;
    }
    QPointer<StoreOverviewView> self(this);
    m_parts->pending->show(new PendingActionsCard(int(loaded->pendingOrders.size()), [self] {
        if (!self)
            return;
        Navigator *nav = self->m_navigator ? self->m_navigator : Navigator::holding(self);
        if (!nav)
            return;
        // Coming back from the list reloads nothing.
        auto openOrders = [](Navigator *n) -> QCoro::Task<> { co_await n->push(QStringLiteral("/orders")); };
        detach(openOrders(nav), kOverviewPageTag);
    }));
}

void StoreOverviewView::renderStock()
{
    const StoreStockLevelState &state = m_stockLevel->state();
    OverviewSectionSlot *slot = m_parts->stock;
    if (const auto *loaded = std::get_if<StoreStockLevelLoaded>(&state)) {
        slot->show(new CardContainer(new StockLevelCard(loaded->level ? *loaded->level : StockLevel{})));
    } else if (const auto *error = std::get_if<StoreStockLevelError>(&state)) {
        slot->show(new SectionError(error->message, [this] { (void)m_stockLevel->load(true); }));
    } else {
        slot->show(new SectionSkeleton(260));
    }
}

void StoreOverviewView::renderRevenue()
{
    const StoreRevenueState &state = m_revenue->state();
    OverviewSectionSlot *slot = m_parts->revenue;
    if (const auto *loaded = std::get_if<StoreRevenueLoaded>(&state)) {
        auto *box = overviewColumnOf({});
        box->setObjectName(QStringLiteral("overviewRevenueCards"));
        box->layout()->addWidget(new CardContainer(new RevenueForecastCard(loaded->forecast)));
        box->layout()->addWidget(new RevenueLineChart(loaded->points));
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreRevenueError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_revenue->load(period, m_revenue->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderBreakdown()
{
    const StoreBreakdownState &state = m_breakdown->state();
    OverviewSectionSlot *slot = m_parts->breakdown;
    if (const auto *loaded = std::get_if<StoreBreakdownLoaded>(&state)) {
        // The same card takes new data, so the chosen dimension stays.
        auto *frame = qobject_cast<CardContainer *>(slot->content());
        if (auto *card = frame ? qobject_cast<RevenueBreakdownCard *>(frame->child()) : nullptr)
            card->setBreakdown(loaded->breakdown);
        else
            slot->show(new CardContainer(new RevenueBreakdownCard(loaded->breakdown)));
    } else if (const auto *error = std::get_if<StoreBreakdownError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_breakdown->load(period, m_breakdown->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderProfitLoss()
{
    const StoreProfitLossState &state = m_profitLoss->state();
    OverviewSectionSlot *slot = m_parts->profitLoss;
    if (const auto *loaded = std::get_if<StoreProfitLossLoaded>(&state)) {
        auto *frame = qobject_cast<CardContainer *>(slot->content());
        if (auto *card = frame ? qobject_cast<ProfitLossPieCard *>(frame->child()) : nullptr)
            card->setProfitAndLoss(loaded->profitAndLoss, loaded->isRefreshing);
        else
            slot->show(new CardContainer(new ProfitLossPieCard(loaded->profitAndLoss, loaded->isRefreshing)));
    } else if (const auto *error = std::get_if<StoreProfitLossError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_profitLoss->load(period, m_profitLoss->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(220));
    }
}

void StoreOverviewView::renderOrders()
{
    const StoreOrdersState &state = m_orders->state();
    OverviewSectionSlot *slot = m_parts->orders;
    if (const auto *loaded = std::get_if<StoreOrdersLoaded>(&state)) {
        auto *box = overviewColumnOf({new CardContainer(new OrderStatusCard(loaded->stats ? *loaded->stats : OrderStatusStats{})),
                                      new SectionHeader(t("seller.overview.recent_orders_title")),
                                      new RecentOrdersList(loaded->recentOrders)});
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreOrdersError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_orders->load(period, m_orders->queryType(), true);
        }));
    } else {
        slot->show(new SectionSkeleton(300));
    }
}

void StoreOverviewView::renderCustomers()
{
    const StoreCustomersState &state = m_customers->state();
    OverviewSectionSlot *slot = m_parts->customers;
    if (const auto *loaded = std::get_if<StoreCustomersLoaded>(&state)) {
        auto *box = overviewColumnOf({new CardContainer(new CustomerStatsCard(loaded->stats ? *loaded->stats : CustomerStats{})),
                                      new SectionHeader(t("seller.overview.top_customers_title")),
                                      new TopCustomersList(loaded->topCustomers)});
        slot->show(box);
    } else if (const auto *error = std::get_if<StoreCustomersError>(&state)) {
        const QString period = error->period;
        slot->show(new SectionError(error->message, [this, period] {
            (void)m_customers->load(period, true);
        }));
    } else {
        slot->show(new SectionSkeleton(280));
    }
}

StoreOverviewPage::StoreOverviewPage(Navigator *navigator, RepositoryProvider provider, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeOverviewPage"));
    if (!provider)
        provider = [] { return sl().get<StoreAnalyticsRepository>(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<StoreOverviewPage> self(this);
    m_boundary = new AppErrorBoundary(
        [this, navigator, provider](QWidget *) -> QWidget * {
            // Built again within the interval, the holders are answered from the repository's cache.
            const bool stale = dataIsStale();
            return new StoreOverviewView(provider(), navigator, [this, stale, first = true]() mutable {
                if (!first || stale)
                    m_readAt = StoreClock::now();
                first = false;
            });
        },
        [self](QWidget *, std::exception_ptr failure) -> QWidget * {
            auto *surface = new QWidget;
            surface->setObjectName(QStringLiteral("overviewErrorPage"));
            surface->setAttribute(Qt::WA_StyledBackground, true);
            surface->setStyleSheet(QStringLiteral("#overviewErrorPage{background:%1;}").arg(AppTheme::current().pageBackground().name()));
            auto *column = new QVBoxLayout(surface);
            column->addWidget(new ErrorView(AppErrorBoundary::describe(failure), [self] {
                if (self)
                    QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
            }));
            return surface;
        },
        this);
    layout->addWidget(m_boundary);
    m_releaseTimer = new QTimer(this);
    m_releaseTimer->setSingleShot(true);
    m_releaseTimer->setInterval(releaseWhenCoveredMs);
    connect(m_releaseTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            m_boundary->release();
    });
}

StoreOverviewPage::~StoreOverviewPage() = default;

bool StoreOverviewPage::event(QEvent *event)
{
    if (event->type() == PageCoverEvent::eventType()) {
        m_releaseTimer->stop();
        m_boundary->releaseNow();
        return true;
    }
    return QWidget::event(event);
}

bool StoreOverviewPage::dataIsStale() const
{
    return !m_readAt.isValid() || m_readAt.msecsTo(StoreClock::now()) >= refreshIntervalMs;
}

void StoreOverviewPage::showEvent(QShowEvent *event)
{
    m_releaseTimer->stop();
    if (!m_boundary->content())
        m_boundary->rebuild();
    else if (auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content()))
        view->resume(dataIsStale());
    QWidget::showEvent(event);
}

void StoreOverviewPage::hideEvent(QHideEvent *event)
{
    // Not shown, the page reads nothing, minimised or covered.
    if (auto *view = qobject_cast<StoreOverviewView *>(m_boundary->content()))
        view->pause();
    // A minimised window hides spontaneously; only a page covered inside the console lets go.
    if (!event->spontaneous())
        m_releaseTimer->start();
    QWidget::hideEvent(event);
}

void StoreOverviewPage::rebuild()
{
    m_boundary->rebuild();
}

} // namespace zv
