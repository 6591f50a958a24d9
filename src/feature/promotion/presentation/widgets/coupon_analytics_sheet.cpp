/*
 * Builds a scrollable view of one coupon's figures and paints the rounded surface behind it. The
 * constructor does nearly all the work: it asks the static helpers how wide the column may be and
 * how many cards fit in a row, then stacks the title, the figures, the usage line and the segment
 * rows from the analytics it holds. Those parts are never rebuilt; only the coupon line under the
 * title changes later, through setCoupon. The chart and the segment bars are small painted widgets
 * that get their values once, in their constructors, and scale them to their size on each paint.
 */
#include "feature/promotion/presentation/widgets/coupon_analytics_sheet.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace zv {

namespace {

// The usage line, fitted to its points: no axes, grid, labels or border.
class CouponAnalyticsChart final : public QWidget {
public:
    CouponAnalyticsChart(QList<QPointF> points, QWidget *parent) : QWidget(parent), m_points(std::move(points))
    {
        setObjectName(QStringLiteral("couponAnalyticsChart"));
        setFixedHeight(200);
        // Counts the member, not the parameter: `points` has already been moved from at this
        // stage.
        setProperty("pointCount", int(m_points.size()));
    }
    const QList<QPointF> &points() const { return m_points; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Must come first, because first() below needs at least one point.
        if (m_points.isEmpty())
            return;
        // The range starts at the first point, not at zero, so counts from 90 to 100 use the full
        // height instead of a thin strip at the top.
        double minX = m_points.first().x(), maxX = minX, minY = m_points.first().y(), maxY = minY;
        for (const QPointF &pt : m_points) {
            minX = std::min(minX, pt.x());
            maxX = std::max(maxX, pt.x());
            minY = std::min(minY, pt.y());
            maxY = std::max(maxY, pt.y());
        }
        // The inset leaves room for the 3 pixel pen and its round caps, which would otherwise be
        // cut off at the widget's edge.
        const QRectF area = QRectF(rect()).adjusted(4, 6, -4, -6);
        const auto place = [&](const QPointF &pt) {
            // Without a spread the division would be by zero, so the middle is used: equal counts
            // give a flat line at half height. With counts 2, 5 and 8 the heights are 0, 0.5 and
            // 1.
            const double fx = maxX > minX ? (pt.x() - minX) / (maxX - minX) : 0.5;
            const double fy = maxY > minY ? (pt.y() - minY) / (maxY - minY) : 0.5;
            // Widget coordinates grow downwards, so the height is taken off the bottom to put
            // larger counts higher up.
            return QPointF(area.left() + fx * area.width(), area.bottom() - fy * area.height());
        };
        QPainterPath line(place(m_points.first()));
        for (qsizetype i = 1; i < m_points.size(); ++i)
            line.lineTo(place(m_points.at(i)));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0xFF2196F3), 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(line);
    }

private:
    QList<QPointF> m_points;
};

// A bar filled to a share, clamped to empty or full.
class CouponAnalyticsBar final : public QWidget {
public:
    // Clamping here keeps the painted fill inside the track: 1.2 becomes 1.0 and a negative share
    // becomes 0.
    CouponAnalyticsBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("couponSegmentBar"));
        setFixedHeight(6);
        setProperty("fraction", m_fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.surfaceContainerHighest);
        // The full track goes first and the fill on top of it; at width 200 and fraction 0.25 the
        // fill is 50 wide.
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(s.primary);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }

private:
    double m_fraction;
};

QLabel *couponAnalyticsHeading(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    return label;
}

} // namespace

// Reads from m_analytics throughout, since `analytics` is moved from in the initialiser list.
// Label colours go into style sheets here and so stay as the theme was at construction, while the
// painted parts look the theme up on each paint.
CouponAnalyticsSheet::CouponAnalyticsSheet(CouponAnalytics analytics, bool isDialog, int hostWidth, QWidget *parent)
    : QWidget(parent), m_analytics(std::move(analytics)), m_isDialog(isDialog)
{
    setObjectName(QStringLiteral("couponAnalyticsSheet"));
    // Leaves the area outside the rounded shape of paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    const ColorScheme &s = AppTheme::current().scheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("couponAnalyticsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its holder give up their own backgrounds, or they would cover the
    // rounded surface painted beneath them.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(20, 16, 20, 20);
    auto *content = new QWidget(holder);
    content->setObjectName(QStringLiteral("couponAnalyticsContent"));
    const int maxWidth = maxContentWidth(hostWidth);
    // Zero stands for "no limit"; passing it on as a maximum would collapse the column to nothing.
    if (maxWidth > 0)
        content->setMaximumWidth(maxWidth);
    centre->addWidget(content, 1);
    scroll->setWidget(holder);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = plainLabel(t("promotion.coupon.analytics.title"), content);
    title->setObjectName(QStringLiteral("couponAnalyticsTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    column->addWidget(title);
    m_coupon = plainLabel(content);
    m_coupon->setObjectName(QStringLiteral("couponAnalyticsCoupon"));
    m_coupon->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(s.onSurfaceVariant.name()));
    m_coupon->setWordWrap(true);
    // Hidden until setCoupon supplies a text, so that an empty line takes no room in the column.
    m_coupon->hide();
    column->addWidget(m_coupon);

    auto *metrics = new QWidget(content);
    metrics->setObjectName(QStringLiteral("couponAnalyticsMetrics"));
    auto *grid = new QGridLayout(metrics);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const int columns = metricColumns(hostWidth);
    metrics->setProperty("columns", columns);
    const std::pair<const char *, QString> cards[] = {
        {"promotion.coupon.analytics.metrics.total_orders", QString::number(m_analytics.totalOrders)},
        {"promotion.coupon.analytics.metrics.total_revenue", promotionMoney(m_analytics.totalRevenue)},
        {"promotion.coupon.analytics.metrics.total_discount", promotionMoney(m_analytics.totalDiscountGiven)},
        {"promotion.coupon.analytics.metrics.avg_discount", promotionMoney(m_analytics.averageDiscount)},
    };
    int n = 0;
    for (const auto &[key, value] : cards) {
        auto *card = new QFrame(metrics);
        card->setObjectName(QStringLiteral("couponMetricCard"));
        // The selector by object name keeps the background and radius on the card and off the
        // labels inside it.
        card->setStyleSheet(QStringLiteral("#couponMetricCard { background: %1; border-radius: 12px; }").arg(s.surfaceContainerLow.name()));
        card->setMinimumHeight(columns == 4 ? 62 : 70);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 8, 12, 8);
        auto *label = plainLabel(t(key), card);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(s.onSurfaceVariant.name()));
        cardColumn->addWidget(label);
        auto *figure = plainLabel(value, card);
        figure->setObjectName(QStringLiteral("couponMetricValue"));
        figure->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
        cardColumn->addWidget(figure);
        // Fills row by row. With 2 columns the third card (n = 2) lands in row 1, column 0; with 4
        // they share row 0. metricColumns returns only 2 or 4, so the division is sound.
        grid->addWidget(card, n / columns, n % columns);
        ++n;
    }
    column->addWidget(metrics);

    column->addWidget(couponAnalyticsHeading(t("promotion.coupon.analytics.usage_over_time"), content));
    if (m_analytics.usageOverTime.isEmpty()) {
        auto *none = plainLabel(t("promotion.coupon.analytics.no_usage_data"), content);
        none->setObjectName(QStringLiteral("couponAnalyticsNoData"));
        none->setAlignment(Qt::AlignCenter);
        // The same height as the chart, so the sections below sit at the same place with or
        // without data.
        none->setFixedHeight(200);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        column->addWidget(none);
    } else {
        column->addWidget(new CouponAnalyticsChart(chartPoints(m_analytics), content));
    }

    column->addWidget(couponAnalyticsHeading(t("promotion.coupon.analytics.customer_segments"), content));
    for (const CouponCustomerSegment &segment : std::as_const(m_analytics.customerSegments)) {
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("couponSegmentRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(12);
        auto *left = new QVBoxLayout;
        left->setSpacing(6);
        auto *name = plainLabel(segment.segmentName, row);
        name->setObjectName(QStringLiteral("couponSegmentName"));
        left->addWidget(name);
        // The percentage is on a scale of 100 and the bar wants a share: 37.5 becomes 0.375. Only
        // the bar clamps it; the text beside it shows the number it was given.
        left->addWidget(new CouponAnalyticsBar(segment.percentage / 100.0, row));
        rowLayout->addLayout(left, 1);
        auto *figure = plainLabel(couponSegmentText(segment.count, segment.percentage), row);
        figure->setObjectName(QStringLiteral("couponSegmentText"));
        rowLayout->addWidget(figure);
        column->addWidget(row);
    }
    // Takes up spare height, so the rows stay together at the top of a tall window.
    column->addStretch();
}

// May be called again to replace the line. Blank parts are left out together with their separator:
// " SAVE10 " with an empty name gives just "SAVE10", and two blanks hide the line.
void CouponAnalyticsSheet::setCoupon(const QString &code, const QString &name)
{
    QStringList parts;
    for (const QString &part : {code.trimmed(), name.trimmed()})
        if (!part.isEmpty())
            parts << part;
    m_coupon->setText(parts.join(QStringLiteral(" · ")));
    m_coupon->setVisible(!parts.isEmpty());
}

// The x value is the position in the list, not a date, so entries are evenly spaced whatever time
// lies between them, and the list's own order is the order drawn.
QList<QPointF> CouponAnalyticsSheet::chartPoints(const CouponAnalytics &analytics)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < analytics.usageOverTime.size(); ++i)
        points.append(QPointF(double(i), double(analytics.usageOverTime.at(i).count)));
    return points;
}

int CouponAnalyticsSheet::metricColumns(int hostWidth)
{
    return promotionScreenFor(hostWidth) == PromotionScreen::phone ? 2 : 4;
}

int CouponAnalyticsSheet::maxContentWidth(int hostWidth)
{
    // There is no default branch, so a compiler can warn when a new screen kind is added without a
    // width here.
    switch (promotionScreenFor(hostWidth)) {
    case PromotionScreen::desktop:
        return 780;
    case PromotionScreen::tablet:
        return 720;
    case PromotionScreen::phone:
        break;
    }
    return 0;
}

void CouponAnalyticsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF box = rect();
    const double r = 20;
    if (m_isDialog) {
        shape.addRoundedRect(box, r, r);
    } else {
        // Only the top corners round on a sheet.
        shape.addRoundedRect(box.adjusted(0, 0, 0, r), r, r);
        // The shape was made 20 taller than the box and is now cut back to it, which removes the
        // lower curves: at height 400 they lie between 400 and 420, so the bottom edge ends
        // square.
        shape = shape.intersected([&] {
            QPainterPath clip;
            clip.addRect(box);
            return clip;
        }());
    }
    p.fillPath(shape, AppTheme::current().scheme().surface);
}

} // namespace zv
