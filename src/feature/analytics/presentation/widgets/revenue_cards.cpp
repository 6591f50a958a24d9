/*
 * Shows the revenue forecast in a card and plots revenue over time as a line chart. The forecast
 * card builds its widgets once and then refills them through render, both for new data and from
 * its text callback. The chart draws through a plot made by a loaded module and works without one,
 * so each use of the plot is guarded. Points go through setPoints, which shows either the plot or
 * an empty page. Mouse moves over the plot pass the event filter to pointAt, which places or hides
 * the tooltip.
 */
#include "feature/analytics/presentation/widgets/revenue_cards.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/module_loader.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "modules/revenue_chart/revenue_chart_module.h"
#include "feature/analytics/presentation/widgets/revenue_chart_rules.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

// Makes a label whose text has no say in its width, so it needs a stretch factor or another size
// policy from the caller. Without either, a layout can squeeze it to nothing.
QLabel *revenueCardsLabel(QWidget *parent, TextRole role, const QColor &color, bool bold = false)
{
    auto *label = plainLabel(parent);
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
    auto *tile = plainLabel(parent);
    // Leaves 6 px around the icon on each side, so an 18 px icon sits in a 30 px tile.
    tile->setFixedSize(size + 12, size + 12);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SvgIcon::icon(icon, color, size).pixmap(size, size));
    QColor bg = color;
    bg.setAlphaF(0.14);
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(bg.name(QColor::HexArgb)));
    return tile;
}

// The colour is built on the first call, so it does not depend on the order in which global
// objects are set up.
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

// A null forecast is replaced by a default one, which lets render dereference m_forecast without a
// check. setForecast keeps the same rule.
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
    auto *clock = plainLabel(content);
    clock->setPixmap(SvgIcon::icon(QStringLiteral("home_calendar_week"), primary, 20).pixmap(20, 20));
    m_title = revenueCardsLabel(content, TextRole::titleMedium, onSurface, true);
    m_title->setObjectName(QStringLiteral("forecastTitle"));
    m_pill = revenueCardsLabel(content, TextRole::labelSmall, primary, true);
    m_pill->setObjectName(QStringLiteral("forecastEstimatePill"));
    // Replaces the Ignored policy set by the helper; beside the stretching title the pill would
    // otherwise lose its width.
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
    // Builds one forecast box. The label and value pointers come in by reference, so the lambda
    // fills the members that render later writes to. The name serves three times: as object name,
    // as style selector and, with "Value" added, as the name of the figure.
    const auto item = [&](const QString &icon, const QColor &iconColor, QLabel *&label, OverviewFigureText *&value,
                          const char *name) {
        auto *box = new QWidget(content);
        box->setObjectName(QLatin1String(name));
        // Lets a bare QWidget paint the background from its style sheet. The selector by name
        // keeps the tint off the widgets inside the box.
        box->setAttribute(Qt::WA_StyledBackground, true);
        QColor bg = iconColor;
        bg.setAlphaF(0.07);
        box->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:12px;}")
                               .arg(QLatin1String(name), bg.name(QColor::HexArgb)));
        // With the widths ignored and equal stretch, both boxes stay equally wide however long
        // their figures are.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        row->addWidget(revenueCardsIconTile(box, icon, iconColor, 18), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        label = revenueCardsLabel(box, TextRole::bodySmall, revenueCardsGrey());
        QFont valueFont = AppTheme::current().font(TextRole::titleMedium);
        valueFont.setBold(true);
        value = new OverviewFigureText(QString(), valueFont, onSurface, 2, box);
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
    auto *info = plainLabel(m_footnote);
    info->setPixmap(SvgIcon::icon(QStringLiteral("info"), revenueCardsGrey(), 14).pixmap(14, 14));
    m_footnoteText = revenueCardsLabel(m_footnote, TextRole::bodySmall, revenueCardsGrey());
    m_footnoteText->setObjectName(QStringLiteral("forecastFootnoteText"));
    foot->addWidget(info);
    foot->addWidget(m_footnoteText, 1);
    column->addWidget(m_footnote);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new CardContainer(content, this));
    // Comes last because render writes to all the labels made above. The constructor fills them in
    // no other way, so the first texts also arrive through this callback.
    applyTexts(this, [this] { render(); });
}

// Swaps the data and keeps the widgets; only their contents and visibility change.
void RevenueForecastCard::setForecast(RevenueForecastPtr forecast)
{
    m_forecast = forecast ? std::move(forecast) : std::make_shared<const RevenueForecast>();
    render();
}

// Reads both translations and figures again on each call, so one path serves a language change and
// new data alike.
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
    // Hides the whole row and not just its text, or the info icon would be left standing alone.
    m_footnote->setVisible(basis.has_value());
    m_footnoteText->setText(basis.value_or(QString()));
}

// The chart's tooltip: two centred lines in a dark rounded box.
class RevenueChartTooltip final : public QWidget {
public:
    explicit RevenueChartTooltip(QWidget *parent) : QWidget(parent)
    {
        // The tooltip lies over the plot and can end up under the cursor. If it took mouse events,
        // the viewport would get a Leave, hide it, and the next move would bring it back, making
        // it flicker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(AppTheme::current().font(TextRole::bodySmall));
        hide();
    }
    // Resizes the box to the text, so callers have to set the text before they use its size for
    // placing.
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        const QFontMetrics metrics(font());
        // Measures with the same font and alignment that paintEvent uses, then adds 10 px at the
        // sides and 6 px above and below: text of 80 by 30 gives a box of 100 by 42.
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

namespace {

// The plot module, loaded once.
RevenuePlotFactory revenuePlotFactory()
{
    // The result of the first call is kept even when it is null, so a failed load is not tried
    // again. The cast is unchecked: the exported function must have exactly the signature of
    // RevenuePlotFactory.
    static const auto factory
        = reinterpret_cast<RevenuePlotFactory>(resolveModuleSymbol(revenuePlotModuleName, revenuePlotFactorySymbol));
    return factory;
}

} // namespace

RevenueLineChart::RevenueLineChart(RevenuePoints points, QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto *plotHolder = new QWidget;
    // The height is set on the holder, so the card keeps its size even when there is no plot
    // inside.
    plotHolder->setFixedHeight(chartHeight);
    auto *plotColumn = new QVBoxLayout(plotHolder);
    plotColumn->setContentsMargins(0, 0, 0, 0);
    // Without a factory m_plot stays null and the holder stays blank; the rest of the widget still
    // works.
    if (const RevenuePlotFactory factory = revenuePlotFactory()) {
        RevenuePlotStyle style;
        style.line = AppTheme::current().scheme().primary;
        style.labels = revenueCardsGrey();
        style.grid = QColor(0xE0, 0xE0, 0xE0);
        style.labelFont = AppTheme::current().font(TextRole::labelSmall);
        style.swapAnimationMs = swapAnimationMs;
        m_plot.reset(factory(plotHolder, style));
    }
    // The tooltip gets the view as parent because pointAt places it in view coordinates. The
    // holder stands in when there is no plot, so m_tooltip is never null and setPoints can hide it
    // unchecked.
    QWidget *tooltipHost = plotHolder;
    if (m_plot) {
        QGraphicsView *view = m_plot->view();
        view->setObjectName(QStringLiteral("revenueChartView"));
        // Without tracking, moves would arrive only while a mouse button is held down.
        view->setMouseTracking(true);
        view->viewport()->setMouseTracking(true);
        // A graphics view receives its mouse events on the viewport, so the filter has to sit
        // there and not on the view.
        view->viewport()->installEventFilter(this);
        view->setAttribute(Qt::WA_AcceptTouchEvents);
        plotColumn->addWidget(view);
        tooltipHost = view;
    }
    m_tooltip = new RevenueChartTooltip(tooltipHost);
    m_tooltip->hide();
    auto *chartCard = new CardContainer(plotHolder);
    chartCard->setObjectName(QStringLiteral("revenueChartCard"));
    // The order of adding matters: setPoints selects the chart as page 0 and the empty card as
    // page 1.
    m_stack->addWidget(chartCard);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setAlignment(Qt::AlignVCenter);
    auto *emptyIcon = plainLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(SvgIcon::icon(QStringLiteral("home_bar_chart"), revenueCardsGrey(), 40).pixmap(40, 40));
    m_emptyText = revenueCardsLabel(empty, TextRole::bodyMedium, revenueCardsGrey());
    m_emptyText->setObjectName(QStringLiteral("revenueChartEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    // Gives the text its own width back after the helper had set it to Ignored.
    m_emptyText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    auto *emptyCard = new CardContainer(empty);
    emptyCard->setObjectName(QStringLiteral("revenueChartEmptyCard"));
    m_stack->addWidget(emptyCard);
    applyTexts(this, [this] {
        m_emptyText->setText(Translator::instance().translate(QStringLiteral("seller.overview.no_revenue_data")));
    });
    // Has to follow everything above, as it uses the stack with both pages, the tooltip and the
    // plot.
    setPoints(std::move(points));
}

RevenueLineChart::~RevenueLineChart() = default;

QGraphicsView *RevenueLineChart::view() const
{
    return m_plot ? m_plot->view() : nullptr;
}

QWidget *RevenueLineChart::tooltip() const
{
    return m_tooltip;
}

void RevenueLineChart::setAnimated(bool animated)
{
    if (m_plot)
        m_plot->setAnimated(animated);
}

// Here x is a point's position in the list, as in plotPoints. Without a plot the result is (0, 0),
// which callers cannot tell from a real position.
QPoint RevenueLineChart::viewPosition(int index, double value) const
{
    return m_plot ? m_plot->viewPosition(QPointF(index, value)) : QPoint();
}

void RevenueLineChart::setPoints(RevenuePoints points)
{
    m_points = std::move(points);
    // The tooltip still describes the old points, so it goes before either page is shown.
    m_tooltip->hide();
    // With no points the plot keeps its previous series, hidden behind the empty page until new
    // points replace it.
    if (m_points.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(0);
    plotPoints();
}

void RevenueLineChart::plotPoints()
{
    if (!m_plot)
        return;
    QList<QPointF> xy;
    xy.reserve(m_points.size());
    // The list position serves as x, so points are spaced evenly whatever their dates, and a hit's
    // index leads straight back to m_points.
    for (qsizetype i = 0; i < m_points.size(); ++i)
        xy.append(QPointF(double(i), m_points[i].value));

    // Category labels must differ; the empty ones differ by their count of blanks.
    int blanks = 0;
    // The count runs on across both axes: the first empty label becomes one blank, the third
    // becomes three. Labels with text pass unchanged.
    const auto unique = [&blanks](QString label) {
        return label.isEmpty() ? QString(++blanks, QLatin1Char(' ')) : label;
    };
    RevenuePlotAxis y;
    y.max = revenueAxisTop(m_points);
    for (double value : revenueGridLines(y.max))
        y.labels.append({unique(revenueValueLabel(value, 0, y.max)), value});
    // The top of the axis is labelled apart from the grid lines, at the same value that limits the
    // axis.
    y.labels.append({unique(revenueValueLabel(y.max, 0, y.max)), y.max});

    RevenuePlotAxis x;
    const int count = int(m_points.size());
    // Seven points span 0 to 6. A single point would give a range of zero width, so the maximum is
    // at least 1.
    x.max = std::max(1, count - 1);
    const int step = revenueDateLabelStep(count);
    // With 30 points and a step of 5, the labels fall on points 0, 5 and so on up to 25. The step
    // must be at least 1 or the loop would not end.
    for (int i = 0; i < count; i += step)
        x.labels.append({unique(revenueDateLabel(m_points, i)), double(i)});
    m_plot->setSeries(xy, x, y);
}

// Shows the tooltip for the plot's hit at a position in the view, or hides it when there is none
// close enough.
void RevenueLineChart::pointAt(const QPoint &viewPos)
{
    if (m_points.isEmpty() || !m_plot) {
        m_tooltip->hide();
        return;
    }
    const RevenuePlotHit hit = m_plot->hit(viewPos);
    // Only the horizontal distance counts: for a point at x 120 the tooltip shows with the cursor
    // at 130 and hides at 131, at whatever height over the plot.
    if (!hit.overPlot || std::abs(hit.pointViewX - viewPos.x()) > 10) {
        m_tooltip->hide();
        return;
    }
    QGraphicsView *view = m_plot->view();
    m_tooltip->setText(revenueTooltipText(m_points, hit.index, hit.value));
    // Centred on the cursor and 12 px above it, using the size that setText has just set.
    QPoint place(viewPos.x() - m_tooltip->width() / 2, viewPos.y() - m_tooltip->height() - 12);
    // Keeps the box inside the view: 100 px wide in a view of 300 with the cursor at 280, it moves
    // from 230 to 200. The inner max covers a view narrower than the box, since std::clamp
    // requires the lower bound not to exceed the upper.
    place.setX(std::clamp(place.x(), 0, std::max(0, view->width() - m_tooltip->width())));
    // Near the top edge the box stays at 0: cursor at 30 and height 42 would give -24.
    place.setY(std::max(0, place.y()));
    m_tooltip->move(place);
    m_tooltip->show();
    m_tooltip->raise();
}

// Only watches: no event is consumed here, so the plot's view still handles its own mouse input.
// Leave needs its own case because no further move arrives to hide the tooltip.
bool RevenueLineChart::eventFilter(QObject *watched, QEvent *event)
{
    if (m_plot && watched == m_plot->view()->viewport()) {
        if (event->type() == QEvent::MouseMove)
            pointAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            m_tooltip->hide();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zv
