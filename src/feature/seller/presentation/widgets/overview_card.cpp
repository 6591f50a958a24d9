/*
 * Turns the store's summary and revenue states into the figures of the home overview card, and
 * draws that card. overviewFigures() reduces the two cubits to plain texts, points and a loading
 * flag; setFigures() shows them, passing the points through sparklineBars() to get either bars or
 * the no-data label. RevenueBars then animates from the heights it is showing to the new ones. The
 * card does not read the cubits itself: it reports a chosen period and a tap through signals, and
 * takes new figures only through setFigures().
 */
#include "feature/seller/presentation/widgets/overview_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/color_shift.h"
#include "core/utils/display_format.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "shared/widgets/cached_shadow.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr int maxBars = 14;
// Fractions of the tallest bar, on the same 0 to 1 scale as the values computed from real points.
const QList<double> placeholderHeights{0.12, 0.22, 0.18, 0.35, 0.28, 0.55, 0.4, 0.62};

QColor white(qreal alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QFont pixelFont(int px, int weight, qreal spacing = 0)
{
    QFont font = AppTheme::current().font(TextRole::bodyMedium);
    // Starts from the theme's body font to keep its family; size and weight are then replaced.
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QLabel *iconLabel(const char *name, int size, const QColor &color, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(SvgIcon::pixmap(QString::fromLatin1(name), color, size, parent->devicePixelRatioF()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds a caption with an info icon above a large value. The value label is handed back through
// `value`, because setFigures() rewrites it later.
QWidget *statItem(const char *labelKey, QLabel **value, const char *objectName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    // Covers the children too, so a tap anywhere on the figure reaches the card.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    auto *caption = plainLabel(box);
    // The callback keeps only the labelKey pointer, so callers must pass a string that outlives
    // the label, such as a literal.
    applyTexts(caption, [caption, labelKey] { caption->setText(t(labelKey)); });
    caption->setFont(pixelFont(12, 400));
    setTextColor(caption, white(0.75));
    top->addWidget(caption);
    top->addWidget(iconLabel("home_info", 13, white(0.6), box));
    top->addStretch(1);
    column->addLayout(top);
    *value = plainLabel(QStringLiteral("--"), box);
    (*value)->setObjectName(QString::fromLatin1(objectName));
    (*value)->setFont(pixelFont(26, 800, -0.5));
    setTextColor(*value, Qt::white);
    column->addWidget(*value);
    return box;
}

} // namespace

// The position in this list is the chip's index and the number periodChosen carries, so reordering
// the keys changes what a receiver gets for each label.
QStringList overviewPeriodLabelKeys()
{
    return {QStringLiteral("seller.period.today"), QStringLiteral("seller.period.yesterday"),
            QStringLiteral("seller.period.days_7"), QStringLiteral("seller.period.days_30")};
}

QString formatOverviewOrders(qint64 orders, const QLocale &)
{
    return fmt::count(orders);
}

// Either cubit may be null and then adds nothing: without a summary both texts are "--", and
// without revenue the points stay empty. An error state still shows the card or points it carries,
// so a failed reload need not blank the figures.
OverviewFigures overviewFigures(const StoreSummaryCubit *summary, const StoreRevenueCubit *revenue,
                                const QLocale &locale)
{
    OverviewFigures figures;
    SummaryCardPtr card;
    if (summary) {
        if (const auto *loaded = std::get_if<StoreSummaryLoaded>(&summary->state()))
            card = loaded->card;
        else if (const auto *error = std::get_if<StoreSummaryError>(&summary->state()))
            card = error->card;
        // This flag only marks loading; the texts below become "--" in that state, and
        // setFigures() puts "..." in their place.
        figures.loading = std::holds_alternative<StoreSummaryLoading>(summary->state());
    }
    figures.income = card ? formatOverviewIncome(card->income, locale) : QStringLiteral("--");
    figures.orders = card ? formatOverviewOrders(card->orders, locale) : QStringLiteral("--");
    if (revenue) {
        if (const auto *loaded = std::get_if<StoreRevenueLoaded>(&revenue->state()))
            figures.points = loaded->points;
        else if (const auto *error = std::get_if<StoreRevenueError>(&revenue->state()))
            figures.points = error->points.value_or(RevenuePoints{});
        // Combined with the summary's flag, so the figures count as loading while either of the
        // two is.
        figures.loading = figures.loading || std::holds_alternative<StoreRevenueLoading>(revenue->state());
    }
    return figures;
}

// Loading is tested before emptiness, so a first load shows the placeholder and not the no-data
// label.
SparklineBars sparklineBars(const RevenuePoints &points, bool loading)
{
    if (loading)
        return {SparklineBars::Mode::placeholder, placeholderHeights};
    if (points.isEmpty())
        return {SparklineBars::Mode::noData, {}};
    // Keeps the newest end of the list, taking it as ordered oldest first: with 20 points, mid(6)
    // leaves the last 14.
    const RevenuePoints last = points.size() > maxBars ? points.mid(points.size() - maxBars) : points;
    double max = 0.0;
    for (const RevenuePoint &point : last) {
        // NaN compares false and is skipped.
        if (point.value > max)
            max = point.value;
    }
    SparklineBars bars{SparklineBars::Mode::bars, {}};
    for (const RevenuePoint &point : last) {
        // Scales to the largest value shown, so 50, 200 and -10 become 0.25, 1 and 0. NaN fails
        // the test below and also gives 0. When no value is positive, max stays 0 and the test
        // prevents a division by zero; the bars are then all 0, which is still not the no-data
        // mode.
        double v = 0;
        if (max > 0 && point.value > 0)
            v = std::clamp(point.value / max, 0.0, 1.0);
        bars.values.append(v);
    }
    return bars;
}

RevenueBars::RevenueBars(QWidget *parent) : QWidget(parent), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("homeRevenueBars"));
    setFixedHeight(44);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anim->setDuration(220);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    // Progress runs from 0 to 1 for the whole row; each bar works out its own height from it when
    // painting.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
}

// Colours apply at once, while heights move from what is on screen to `values`. A bar without an
// earlier counterpart grows from 0.
void RevenueBars::setBars(const QList<double> &values, const QColor &bar, const QColor &background)
{
    m_bar = bar;
    m_background = background;
    // The same heights do not restart the animation, and one already running goes on; the repaint
    // is for the colours, which may differ.
    if (values == m_target) {
        update();
        return;
    }
    // Start from where the bars stand now.
    QList<double> current;
    // Must run before m_from, m_target and m_progress are overwritten. A bar halfway from 0.2 to
    // 0.8 is at 0.5, and 0.5 becomes its new start, so an interrupted animation does not jump.
    for (int i = 0; i < m_target.size(); ++i) {
        const double from = i < m_from.size() ? m_from[i] : 0.0;
        current.append(from + (m_target[i] - from) * m_progress);
    }
    m_from = current;
    m_target = values;
    // Reset along with the new start values; the old progress applied to them would show the bars
    // partly moved already.
    m_progress = 0;
    m_anim->stop();
    m_anim->start();
    update();
}

// Gives the heights the bars are heading for, not those of the current animation frame. Without
// values it reports one bar of value 0, as paintEvent() draws.
QList<double> RevenueBars::barHeights() const
{
    QList<double> heights;
    for (double v : m_target.isEmpty() ? QList<double>{0.0} : m_target)
        heights.append(revenueBarHeight(v));
    return heights;
}

void RevenueBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(white(0.16), 1));
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // One zero bar stands in for an empty list, which also keeps the slot width below from
    // dividing by zero.
    const QList<double> values = m_target.isEmpty() ? QList<double>{0.0} : m_target;
    const QRectF inner = QRectF(rect()).adjusted(10, 8, -10, -8);
    // The number of bars changes at once; only heights are animated. At a width of 300, inner is
    // 280 wide, so 14 bars get slots of 20 and are 17 wide, with 1.5 px free on either side.
    const qreal slot = inner.width() / values.size();
    const qreal barWidth = std::max<qreal>(1, slot - 3);
    QColor glow = AppTheme::current().scheme().primary;
    glow.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < values.size(); ++i) {
        const double from = i < m_from.size() ? m_from[i] : 0.0;
        const double v = from + (values[i] - from) * m_progress;
        // Inner is 28 px high in the 44 px widget, so the cap is 36 px: a bar may grow through the
        // top padding to the widget's edge, but not past it.
        const qreal h = std::min<qreal>(inner.height() + 8, revenueBarHeight(v));
        const QRectF bar(inner.left() + i * slot + 1.5, inner.bottom() - h, barWidth, h);
        const qreal radius = std::min<qreal>(6, barWidth / 2);
        p.setBrush(glow);
        p.drawRoundedRect(bar.translated(0, 3), radius, radius);
        p.setBrush(m_bar);
        p.drawRoundedRect(bar, radius, radius);
    }
}

OverviewCard::OverviewCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeOverviewCard"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(iconLabel("home_bar_chart", 22, Qt::white, this));
    auto *title = plainLabel(this);
    title->setObjectName(QStringLiteral("homeOverviewTitle"));
    applyTexts(title, [title] { title->setText(t("seller.operations_overview")); });
    title->setFont(pixelFont(16, 700));
    setTextColor(title, Qt::white);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(title, 1);
    header->addWidget(iconLabel("home_chevron_right", 22, white(0.7), this));
    column->addLayout(header);

    auto *chipsArea = new QScrollArea(this);
    chipsArea->setObjectName(QStringLiteral("homePeriodChips"));
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the scroll bar does not turn scrolling off, so chips that do not fit can still be
    // reached.
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chipsBox = new QWidget(chipsArea);
    auto *chips = new QHBoxLayout(chipsBox);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    const QStringList keys = overviewPeriodLabelKeys();
    for (int i = 0; i < keys.size(); ++i) {
        auto *chip = new QPushButton(chipsBox);
        // The key is copied into the callback because `keys` ends with the constructor.
        applyTexts(chip, [chip, key = keys[i]] { chip->setText(t(key)); });
        chip->setObjectName(QStringLiteral("homePeriodChip%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        // The selection is updated before the signal, so a receiver finds the new chip already
        // styled. Tapping the selected chip again restyles nothing but still emits periodChosen.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            setSelectedIndex(i);
            Q_EMIT periodChosen(i);
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    chipsArea->setWidget(chipsBox);
    // The chips' own style decides their height.
    styleChips();
    // Fixes the height from the size hint measured after styling; a later change of chip padding
    // or font must come before this line to count.
    chipsArea->setFixedHeight(chipsBox->sizeHint().height() + 2);
    column->addWidget(chipsArea);

    m_bars = new RevenueBars(this);
    column->addWidget(m_bars);
    m_noData = plainLabel(this);
    applyTexts(m_noData, [label = m_noData] { label->setText(t("seller.overview.no_revenue_data")); });
    m_noData->setObjectName(QStringLiteral("homeRevenueNoData"));
    m_noData->setAlignment(Qt::AlignCenter);
    m_noData->setFixedHeight(44);
    m_noData->setFont(pixelFont(12, 500));
    m_noData->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noData->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; }")
                                .arg(white(0.75).name(QColor::HexArgb), white(0.12).name(QColor::HexArgb),
                                     white(0.18).name(QColor::HexArgb)));
    column->addWidget(m_noData);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    stats->addWidget(statItem("seller.estimated_income", &m_income, "homeIncomeValue", this), 1);
    auto *divider = new QWidget(this);
    divider->setFixedSize(1, 48);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(white(0.25).name(QColor::HexArgb)));
    stats->addWidget(divider);
    stats->addWidget(statItem("seller.valid_orders", &m_orders, "homeOrdersValue", this), 1);
    column->addLayout(stats);

    styleChips();
    // Comes last because it writes to both value labels, the bars and the no-data label. The empty
    // points make the card start with the no-data label showing and the bars hidden.
    setFigures({QStringLiteral("--"), QStringLiteral("--"), {}, false});
}

// Changes the look only and emits nothing, so a caller can sync the card without triggering a
// reload. An index that matches no chip leaves none highlighted.
void OverviewCard::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    styleChips();
}

void OverviewCard::styleChips()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool selected = i == m_selected;
        // Valid because the constructor appends nothing but QPushButtons to m_chips.
        auto *chip = static_cast<QPushButton *>(m_chips[i]);
        chip->setProperty("selected", selected);
        chip->setFont(pixelFont(13, selected ? 700 : 400));
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border-radius: 14px; padding: 6px 14px; background: %1; border: 1px solid %2;"
                           " color: %3; min-height: 0; }")
                .arg(selected ? white(0.25).name(QColor::HexArgb) : QStringLiteral("transparent"),
                     (selected ? white(1) : white(0.4)).name(QColor::HexArgb),
                     (selected ? white(1) : white(0.7)).name(QColor::HexArgb)));
    }
}

// Replaces everything shown in one go: while loading, both values read "..." whatever texts came
// along. The bars and the no-data label share one place in the layout, so exactly one of them is
// visible.
void OverviewCard::setFigures(const OverviewFigures &figures)
{
    m_income->setText(figures.loading ? QStringLiteral("...") : figures.income);
    m_orders->setText(figures.loading ? QStringLiteral("...") : figures.orders);
    const SparklineBars bars = sparklineBars(figures.points, figures.loading);
    const bool noData = bars.mode == SparklineBars::Mode::noData;
    m_noData->setVisible(noData);
    m_bars->setVisible(!noData);
    if (bars.mode == SparklineBars::Mode::placeholder)
        m_bars->setBars(bars.values, white(0.6), white(0.18));
    else if (!noData)
        m_bars->setBars(bars.values, white(0.85), white(0.14));
    // Made once, on the first call that finds a parent. A card constructed without one gets its
    // shadow from a later call, after it has been put into a parent.
    if (!m_shadow && parentWidget()) {
        QColor shadow = AppTheme::current().scheme().primary;
        shadow.setAlphaF(0.35);
        m_shadow = new CachedShadow(this, 3.2, shadow, 20);
    }
}

void OverviewCard::paintEvent(QPaintEvent *)
{
    // Read on each paint, so the gradient takes up a new theme colour at the next repaint, unlike
    // the shadow, which keeps the colour it was made with.
    const QColor primary = AppTheme::current().scheme().primary;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, shiftColor(primary, -0.06));
    gradient.setColorAt(1, shiftColor(primary, 0.06));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(rect(), 20, 20);
}

void OverviewCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting keeps the press from travelling on to the parent widget.
    event->accept();
}

void OverviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press that reached the card and a left release inside it. A press handled
    // by a period chip does not set m_pressed, so choosing a period does not open the card.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, so whatever a receiver does, the card is already ready for the
    // next press.
    m_pressed = false;
    if (tap)
        Q_EMIT opened();
}

} // namespace zv
