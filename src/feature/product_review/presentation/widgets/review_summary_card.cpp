/*
 * Builds and paints the summary card for product reviews: average, stars, a bar for each star
 * count and three reply tiles. The static functions turn figures into text, star counts and bar
 * fractions, and rebuild() lays the results out as widgets under m_body. setSummary and setCompact
 * store a changed value and then call rebuild(), which replaces the whole body instead of updating
 * labels in place. The card paints its own gradient, over which the white labels, icons and bars
 * lie.
 */
#include "feature/product_review/presentation/widgets/review_card.h"

#include "shared/widgets/font_size.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Makes a white label in a theme font, scaled for the compact form. The alpha dims the text colour
// alone, and a null objectName leaves the label unnamed.
QLabel *summaryLabel(const QString &text, TextRole role, qreal scale, QWidget *parent, const char *objectName = nullptr,
                     qreal alpha = 1.0, bool bold = false)
{
    auto *label = plainLabel(text, parent);
    QFont font = AppTheme::current().font(role);
    // A QFont holds its size either in pixels or in points and reports -1 for the other, so each
    // form is scaled in its own way. Pixel sizes are rounded and kept at 8 or more: 11 at 0.85
    // gives 9.35, so 9, while 8 gives 6.8, which rounds to 7 and is raised to 8.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(8, int(std::lround(font.pixelSize() * scale))));
    else if (font.pointSizeF() > 0)
        font = scaledFont(font, scale);
    font.setBold(bold);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    QPalette palette = label->palette();
    QColor white(Qt::white);
    white.setAlphaF(alpha);
    palette.setColor(QPalette::WindowText, white);
    label->setPalette(palette);
    return label;
}

QLabel *summaryIcon(const QString &name, int size, qreal alpha, QWidget *parent)
{
    auto *label = plainLabel(parent);
    QColor white(Qt::white);
    white.setAlphaF(alpha);
    label->setPixmap(SvgIcon::pixmap(name, white, size));
    // The fixed size keeps layouts from stretching the label beyond its icon.
    label->setFixedSize(size, size);
    return label;
}

// One star's share of the largest count, drawn as a white bar on a faint track.
class SummaryBar final : public QWidget {
public:
    SummaryBar(double fraction, int height, QWidget *parent) : QWidget(parent), m_fraction(fraction)
    {
        setObjectName(QStringLiteral("reviewSummaryBar"));
        // The class is local to this file, so the fraction is also published as a dynamic property
        // that other code can read. Painting uses m_fraction, so setting the property later does
        // not move the bar.
        setProperty("fraction", fraction);
        setFixedHeight(height);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A corner radius of half the height gives the track and the bar round ends.
        const qreal r = height() / 2.0;
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawRoundedRect(QRectF(rect()), r, r);
        // A zero fraction leaves just the track. Any other bar is at least as wide as it is high,
        // so its ends stay round: at 200 wide and 7 high, a fraction of 0.01 would give 2 and is
        // drawn 7 wide.
        if (m_fraction > 0) {
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(0, 0, std::max(qreal(height()), width() * m_fraction), height()), r, r);
        }
    }

private:
    double m_fraction;
};

// Five white stars, the first `full` whole and the others dimmed.
QWidget *summaryStars(int full, int size, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reviewSummaryStars"));
    row->setProperty("full", full);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(1);
    // With full at 3, stars 0 to 2 are opaque and stars 3 and 4 are drawn at 0.35; the stretch
    // after the loop keeps them together on the left.
    for (int i = 0; i < 5; ++i)
        line->addWidget(summaryIcon(QStringLiteral("star"), size, i < full ? 1.0 : 0.35, row));
    line->addStretch(1);
    return row;
}

} // namespace

QString ReviewSummaryCard::averageText(double average)
{
    // One decimal is always written, so 4 reads "4.0".
    return QString::number(average, 'f', 1);
}

int ReviewSummaryCard::fullStars(double average)
{
    // Halves round away from zero, so 4.5 shows five stars and 4.4 shows four; the clamp holds an
    // average outside the scale to 0 to 5.
    return std::clamp(int(std::lround(average)), 0, 5);
}

QString ReviewSummaryCard::totalText(int total)
{
    return QString::number(total) + (total == 1 ? QStringLiteral(" review") : QStringLiteral(" reviews"));
}

QString ReviewSummaryCard::replyRateText(int replied, int total)
{
    // Without reviews there is nothing to divide by, so the rate is given as 0%.
    if (total <= 0)
        return QStringLiteral("0%");
    // Adding 0.5 before the floor rounds to the nearest whole percent: 1 of 3 gives 33.33 and
    // reads 33%, 2 of 3 gives 66.67 and reads 67%.
    return QString::number(qint64(std::floor(double(replied) * 100.0 / double(total) + 0.5))) + u'%';
}

// Fractions are relative to the largest count, not to the total, and run from five stars down to
// one. Counts of 8 for five stars, 4 for four and 2 for one give 1, 0.5, 0, 0 and 0.25. A star
// missing from the map counts as 0, and if all counts are 0 the division is skipped and every
// fraction is 0.
QList<double> ReviewSummaryCard::barFractions(const QMap<int, int> &breakdown)
{
    int largest = 0;
    for (int star = 1; star <= 5; ++star)
        largest = std::max(largest, breakdown.value(star));
    QList<double> out;
    for (int star = 5; star >= 1; --star)
        out.append(largest > 0 ? double(breakdown.value(star)) / largest : 0.0);
    return out;
}

ReviewSummaryCard::ReviewSummaryCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("reviewSummaryCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void ReviewSummaryCard::setSummary(const std::optional<ProductReviewSummary> &summary)
{
    if (summary == m_summary && m_body)
        return;
    m_summary = summary;
    rebuild();
}

void ReviewSummaryCard::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

void ReviewSummaryCard::rebuild()
{
    // Deleting the old body takes its labels, bars and layouts with it and removes it from the
    // card's layout. Pointers to those children must not be kept across a rebuild.
    delete m_body;
    // Without a summary the card is laid out from a default-constructed one, so its structure is
    // the same either way.
    const ProductReviewSummary s = m_summary.value_or(ProductReviewSummary{});
    const qreal scale = m_compact ? 0.85 : 1.0;
    const int gap = m_compact ? 8 : 12;
    m_body = new QWidget(this);
    // This is the layout the constructor installs, which is why it must exist before the first
    // rebuild().
    layout()->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(m_compact ? 14 : 18, m_compact ? 12 : 16, m_compact ? 14 : 18, m_compact ? 12 : 16);
    column->setSpacing(gap);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(summaryIcon(QStringLiteral("home_rate_review"), m_compact ? 18 : 20, 1.0, m_body));
    title->addWidget(summaryLabel(QStringLiteral("Reviews overview"), TextRole::titleMedium, scale, m_body,
                                  "reviewSummaryTitle", 1.0, true));
    title->addStretch(1);
    column->addLayout(title);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(gap);
    auto *average = new QVBoxLayout;
    average->setSpacing(2);
    auto *number = new QHBoxLayout;
    number->setSpacing(2);
    number->addWidget(summaryLabel(averageText(s.average), TextRole::displaySmall, scale, m_body, "reviewSummaryAverage",
                                   1.0, true),
                      0, Qt::AlignBottom);
    number->addWidget(summaryLabel(QStringLiteral("/5"), TextRole::titleMedium, scale, m_body, nullptr, 0.8),
                      0, Qt::AlignBottom);
    number->addStretch(1);
    average->addLayout(number);
    average->addWidget(summaryStars(fullStars(s.average), m_compact ? 14 : 16, m_body));
    average->addWidget(summaryLabel(totalText(s.total), TextRole::bodySmall, scale, m_body, "reviewSummaryTotal", 0.85));
    average->addStretch(1);
    figures->addLayout(average, 4);
    auto *divider = new QFrame(m_body);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.3);"));
    figures->addWidget(divider);
    auto *bars = new QGridLayout;
    bars->setHorizontalSpacing(6);
    bars->setVerticalSpacing(m_compact ? 2 : 4);
    const QList<double> fractions = barFractions(s.breakdown);
    // Row i shows star 5 - i, matching the order of barFractions(), so the top row is five stars
    // and fractions[0] belongs to it.
    for (int i = 0; i < 5; ++i) {
        const int star = 5 - i;
        bars->addWidget(summaryLabel(QString::number(star), TextRole::labelSmall, scale, m_body), i, 0);
        bars->addWidget(summaryIcon(QStringLiteral("star"), 11, 0.9, m_body), i, 1);
        auto *bar = new SummaryBar(fractions[i], m_compact ? 6 : 7, m_body);
        bar->setProperty("star", star);
        bars->addWidget(bar, i, 2);
        auto *count = summaryLabel(QString::number(s.breakdown.value(star)), TextRole::labelSmall, scale, m_body);
        count->setObjectName(QStringLiteral("reviewSummaryCount%1").arg(star));
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setMinimumWidth(24);
        bars->addWidget(count, i, 3);
    }
    // Spare width goes to the bar column; the digits, icons and counts keep their own size.
    bars->setColumnStretch(2, 1);
    figures->addLayout(bars, 5);
    column->addLayout(figures);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(gap);
    struct Stat {
        const char *name;
        QString label;
        QString icon;
        QString value;
        bool strong;
    };
    // The unreplied tile is strong as soon as one review waits for a reply, which doubles the
    // opacity of its background from 0.14 to 0.28.
    const Stat tiles[] = {
        {"reviewSummaryReplied", QStringLiteral("Replied"), QStringLiteral("check_circle"), QString::number(s.replied), false},
        {"reviewSummaryUnreplied", QStringLiteral("Unreplied"), QStringLiteral("schedule"), QString::number(s.unreplied),
         s.unreplied > 0},
        {"reviewSummaryRate", QStringLiteral("Reply rate"), QStringLiteral("percent"), replyRateText(s.replied, s.total),
         false},
    };
    for (const Stat &stat : tiles) {
        auto *tile = new QFrame(m_body);
        tile->setObjectName(QLatin1String(stat.name));
        tile->setProperty("strong", stat.strong);
        // The selector names the tile because QLabel is itself a QFrame: a plain QFrame rule would
        // also give the labels inside the tile a background and rounded corners.
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255,255,255,%2); border-radius: 10px; }")
                                .arg(QLatin1String(stat.name))
                                .arg(stat.strong ? 0.28 : 0.14));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(10, m_compact ? 6 : 8, 10, m_compact ? 6 : 8);
        tileColumn->setSpacing(2);
        auto *head = new QHBoxLayout;
        head->setSpacing(4);
        head->addWidget(summaryIcon(stat.icon, 13, 0.9, tile));
        head->addWidget(summaryLabel(stat.label, TextRole::labelSmall, scale, tile, nullptr, 0.9));
        head->addStretch(1);
        tileColumn->addLayout(head);
        auto *value = summaryLabel(stat.value, TextRole::titleLarge, scale, tile, nullptr, 1.0, true);
        // The value is named after its tile, for example "reviewSummaryRateValue".
        value->setObjectName(QLatin1String(stat.name) + QStringLiteral("Value"));
        tileColumn->addWidget(value);
        stats->addWidget(tile, 1);
    }
    column->addLayout(stats);
}

void ReviewSummaryCard::paintEvent(QPaintEvent *)
{
    // The colour is read at each paint, so the gradient takes up a new scheme at the next repaint,
    // whereas label fonts are read in rebuild().
    const QColor primary = AppTheme::current().scheme().primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, primary.lighter(118));
    gradient.setColorAt(1, primary.darker(130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

} // namespace zv
