#include "feature/analytics/presentation/widgets/revenue_cards.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "feature/analytics/presentation/widgets/revenue_chart_rules.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <cmath>

namespace zv {

namespace {

QLabel *revenueCardsLabel(QWidget *parent, TextRole role, const QColor &color, bool bold = false)
{
    auto *label = new QLabel(parent);
    QFont font = AppTheme::current().font(role);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel *revenueCardsIconTile(QWidget *parent, const QString &icon, const QColor &color, int size)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size + 12, size + 12);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SvgIcon::icon(icon, color, size).pixmap(size, size));
    QColor bg = color;
    bg.setAlphaF(0.14);
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(bg.name(QColor::HexArgb)));
    return tile;
}

const QColor &revenueCardsGreen()
{
    static const QColor green(0x2E, 0x9E, 0x5B);
    return green;
}

const QColor &revenueCardsGrey()
{
    static const QColor grey(0x75, 0x75, 0x75);
    return grey;
}

} // namespace

RevenueForecastCard::RevenueForecastCard(RevenueForecastPtr forecast, QWidget *parent)
    : QWidget(parent), m_forecast(forecast ? std::move(forecast) : std::make_shared<const RevenueForecast>())
{
    const QColor primary = AppTheme::current().scheme().primary;
    const QColor onSurface = AppTheme::current().scheme().onSurface;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *clock = new QLabel(content);
    clock->setPixmap(SvgIcon::icon(QStringLiteral("home_calendar_week"), primary, 20).pixmap(20, 20));
    m_title = revenueCardsLabel(content, TextRole::titleMedium, onSurface, true);
    m_title->setObjectName(QStringLiteral("forecastTitle"));
    m_pill = revenueCardsLabel(content, TextRole::labelSmall, primary, true);
    m_pill->setObjectName(QStringLiteral("forecastEstimatePill"));
    m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QColor pillBg = primary;
    pillBg.setAlphaF(0.12);
    m_pill->setStyleSheet(QStringLiteral("background:%1;border-radius:9px;padding:2px 8px;").arg(pillBg.name(QColor::HexArgb)));
    header->addWidget(clock);
    header->addWidget(m_title, 1);
    header->addWidget(m_pill);
    column->addLayout(header);

    auto *items = new QHBoxLayout;
    items->setSpacing(12);
    const auto item = [&](const QString &icon, const QColor &iconColor, QLabel *&label, QLabel *&value,
                          const char *name) {
        auto *box = new QWidget(content);
        box->setObjectName(QLatin1String(name));
        box->setAttribute(Qt::WA_StyledBackground, true);
        QColor bg = iconColor;
        bg.setAlphaF(0.07);
        box->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:12px;}")
                               .arg(QLatin1String(name), bg.name(QColor::HexArgb)));
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        row->addWidget(revenueCardsIconTile(box, icon, iconColor, 18), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        label = revenueCardsLabel(box, TextRole::bodySmall, revenueCardsGrey());
        value = revenueCardsLabel(box, TextRole::titleMedium, onSurface, true);
        value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
        texts->addWidget(label);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        items->addWidget(box, 1);
    };
    item(QStringLiteral("home_assessment"), primary, m_label7, m_value7, "forecast7d");
    item(QStringLiteral("home_bar_chart"), revenueCardsGreen(), m_label30, m_value30, "forecast30d");
    column->addLayout(items);

    m_footnote = new QWidget(content);
    m_footnote->setObjectName(QStringLiteral("forecastFootnote"));
    auto *foot = new QHBoxLayout(m_footnote);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(6);
    auto *info = new QLabel(m_footnote);
    info->setPixmap(SvgIcon::icon(QStringLiteral("info"), revenueCardsGrey(), 14).pixmap(14, 14));
    m_footnoteText = revenueCardsLabel(m_footnote, TextRole::bodySmall, revenueCardsGrey());
    m_footnoteText->setObjectName(QStringLiteral("forecastFootnoteText"));
    foot->addWidget(info);
    foot->addWidget(m_footnoteText, 1);
    column->addWidget(m_footnote);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new CardContainer(content, this));
    applyTexts(this, [this] { render(); });
}

void RevenueForecastCard::setForecast(RevenueForecastPtr forecast)
{
    m_forecast = forecast ? std::move(forecast) : std::make_shared<const RevenueForecast>();
    render();
}

void RevenueForecastCard::render()
{
    const Translator &tr = Translator::instance();
    m_title->setText(tr.translate(QStringLiteral("seller.overview.revenue_forecast_title")));
    m_pill->setText(tr.translate(QStringLiteral("seller.overview.forecast_estimate_badge")));
    m_pill->setVisible(forecastShowsEstimate(*m_forecast));
    m_label7->setText(tr.translate(QStringLiteral("seller.overview.revenue_forecast_7d")));
    m_label30->setText(tr.translate(QStringLiteral("seller.overview.revenue_forecast_30d")));
    m_value7->setText(formatOverviewIncome(m_forecast->next7Days));
    m_value30->setText(formatOverviewIncome(m_forecast->next30Days));
    const auto basis = forecastBasisText(*m_forecast);
    m_footnote->setVisible(basis.has_value());
    m_footnoteText->setText(basis.value_or(QString()));
}

// The chart's tooltip: two centred lines in a dark rounded box.
class RevenueChartTooltip final : public QWidget {
public:
    explicit RevenueChartTooltip(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(AppTheme::current().font(TextRole::bodySmall));
        hide();
    }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        const QFontMetrics metrics(font());
        const QRect bounds = metrics.boundingRect(QRect(0, 0, 400, 200), Qt::AlignCenter, m_text);
        resize(bounds.width() + 20, bounds.height() + 12);
        update();
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x21, 0x21, 0x21, 0xE6));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

RevenueLineChart::RevenueLineChart(RevenuePoints points, QWidget *parent) : QWidget(parent)
{
    const QColor primary = AppTheme::current().scheme().primary;
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 4, 4, 0));
    m_chart->setBackgroundRoundness(0);
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(swapAnimationMs);
    m_chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    // The plot is kept as a device pixmap: the tooltip moving over it does not redraw it.
    m_chart->setCacheMode(QGraphicsItem::DeviceCoordinateCache);

    // The fill has no outline: an area's own pen strokes the whole polygon, costing more than
    // the separate line on top of it.
    m_fillEdge = new QLineSeries(this);
    m_fill = new QAreaSeries(m_fillEdge);
    m_fill->setPen(Qt::NoPen);
    QLinearGradient fade(QPointF(0, 0), QPointF(0, 1));
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor top = primary;
    top.setAlphaF(0.28);
    QColor bottom = primary;
    bottom.setAlphaF(0.02);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    m_fill->setBrush(fade);
    m_line = new QLineSeries;
    m_line->setPen(QPen(primary, 2));
    m_line->setPointsVisible(false);
    m_chart->addSeries(m_fill);
    m_chart->addSeries(m_line);

    m_xAxis = new QCategoryAxis;
    m_xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_xAxis->setGridLineVisible(false);
    m_xAxis->setLineVisible(false);
    m_yAxis = new QCategoryAxis;
    m_yAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_yAxis->setLineVisible(false);
    QPen grid(QColor(0xE0, 0xE0, 0xE0));
    grid.setWidth(1);
    m_yAxis->setGridLinePen(grid);
    QFont small = AppTheme::current().font(TextRole::labelSmall);
    m_xAxis->setLabelsFont(small);
    m_yAxis->setLabelsFont(small);
    m_xAxis->setLabelsColor(revenueCardsGrey());
    m_yAxis->setLabelsColor(revenueCardsGrey());
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(m_fill), static_cast<QAbstractSeries *>(m_line)}) {
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
    }

    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("revenueChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(Qt::white);
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    m_view->setAttribute(Qt::WA_AcceptTouchEvents);
    m_view->setFixedHeight(chartHeight);
    m_tooltip = new RevenueChartTooltip(m_view);
    auto *chartCard = new CardContainer(m_view);
    chartCard->setObjectName(QStringLiteral("revenueChartCard"));
    m_stack->addWidget(chartCard);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setAlignment(Qt::AlignVCenter);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(SvgIcon::icon(QStringLiteral("home_bar_chart"), revenueCardsGrey(), 40).pixmap(40, 40));
    m_emptyText = revenueCardsLabel(empty, TextRole::bodyMedium, revenueCardsGrey());
    m_emptyText->setObjectName(QStringLiteral("revenueChartEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    auto *emptyCard = new CardContainer(empty);
    emptyCard->setObjectName(QStringLiteral("revenueChartEmptyCard"));
    m_stack->addWidget(emptyCard);
    applyTexts(this, [this] {
        m_emptyText->setText(Translator::instance().translate(QStringLiteral("seller.overview.no_revenue_data")));
    });
    setPoints(std::move(points));
}

QWidget *RevenueLineChart::tooltip() const
{
    return m_tooltip;
}

void RevenueLineChart::setPoints(RevenuePoints points)
{
    m_points = std::move(points);
    m_tooltip->hide();
    if (m_points.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(0);
    QList<QPointF> xy;
    xy.reserve(m_points.size());
    for (qsizetype i = 0; i < m_points.size(); ++i)
        xy.append(QPointF(double(i), m_points[i].value));
    m_fillEdge->replace(xy);
    m_line->replace(xy);
    rebuildAxes();
}

void RevenueLineChart::rebuildAxes()
{
    const double top = revenueAxisTop(m_points);
    // Category labels must differ; the empty ones differ by their count of blanks.
    int blanks = 0;
    const auto unique = [&blanks](QString label) {
        return label.isEmpty() ? QString(++blanks, QLatin1Char(' ')) : label;
    };
    for (const QString &label : m_yAxis->categoriesLabels())
        m_yAxis->remove(label);
    m_yAxis->setMin(0);
    m_yAxis->setMax(top);
    m_yAxis->setStartValue(0);
    for (double value : revenueGridLines(top))
        m_yAxis->append(unique(revenueValueLabel(value, 0, top)), value);
    m_yAxis->append(unique(revenueValueLabel(top, 0, top)), top);

    for (const QString &label : m_xAxis->categoriesLabels())
        m_xAxis->remove(label);
    const int count = int(m_points.size());
    m_xAxis->setMin(0);
    m_xAxis->setMax(std::max(1, count - 1));
    m_xAxis->setStartValue(0);
    const int step = revenueDateLabelStep(count);
    for (int i = 0; i < count; i += step)
        m_xAxis->append(unique(revenueDateLabel(m_points, i)), i);
}

void RevenueLineChart::pointAt(const QPoint &viewPos)
{
    if (m_points.isEmpty()) {
        m_tooltip->hide();
        return;
    }
    const QPointF scenePos = m_view->mapToScene(viewPos);
    const QPointF value = m_chart->mapToValue(m_chart->mapFromScene(scenePos), m_line);
    const int index = int(std::lround(value.x()));
    const QPointF at = m_chart->mapToPosition(QPointF(index, 0), m_line);
    const QPoint atView = m_view->mapFromScene(m_chart->mapToScene(at));
    if (!m_chart->plotArea().adjusted(-10, 0, 10, 0).contains(m_chart->mapFromScene(scenePos))
        || std::abs(atView.x() - viewPos.x()) > 10) {
        m_tooltip->hide();
        return;
    }
    m_tooltip->setText(revenueTooltipText(m_points, index, value.y()));
    QPoint place(viewPos.x() - m_tooltip->width() / 2, viewPos.y() - m_tooltip->height() - 12);
    place.setX(std::clamp(place.x(), 0, std::max(0, m_view->width() - m_tooltip->width())));
    place.setY(std::max(0, place.y()));
    m_tooltip->move(place);
    m_tooltip->show();
    m_tooltip->raise();
}

bool RevenueLineChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseMove)
            pointAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            m_tooltip->hide();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv
