/*
 * Turns the financial report's figures into the cards of its tab: income statement, channel
 * figures, comparison chips, breakdown ring with legend, and a banner about missing costs. Each
 * builder creates a widget under the given parent and returns it without placing it in the
 * parent's layout, which is left to the caller. Figures, translations and theme colours are read
 * once while building, so a change in any of them needs new widgets. Metric names come from one
 * key lookup, and the ring and its legend share one list of sections, which keeps their colours in
 * step.
 */
#include "feature/reports/presentation/pages/financial_report_sections.h"

#include "feature/reports/presentation/pages/financial_report_tab.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/reports/presentation/widgets/report_tab_frame.h"
#include "feature/reports/presentation/widgets/report_widgets.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"
#include "shared/widgets/font_size.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

// Orange marks deductions; green and red show the sign of the net result and of a change.
const QColor financialOrange(0xEF, 0x6C, 0x00);
const QColor financialGreen(0x38, 0x8E, 0x3C);
const QColor financialRed(0xE5, 0x39, 0x35);
// Picked by segment position modulo 4, so a fifth segment would take the first colour again.
const QColor financialPalette[] = {QColor(0xEF, 0x6C, 0x00), QColor(0x5C, 0x6B, 0xC0), QColor(0x26, 0xA6, 0x9A),
                                   QColor(0x8D, 0x6E, 0x63)};


// Starts from the label's own palette so that only the text colour changes and the other roles
// stay.
void financialSetColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Secondary text in the theme's subdued colour. The default scale of 1.0 leaves the label's font
// untouched.
QLabel *financialMuted(const QString &text, QWidget *parent, qreal scale = 1.0)
{
    auto *label = plainLabel(text, parent);
    financialSetColour(label, AppTheme::current().scheme().onSurfaceVariant);
    if (scale != 1.0) {
        QFont f = label->font();
        f = scaledFont(f, scale);
        label->setFont(f);
    }
    return label;
}

// Returns a bare frame without a layout; the caller installs its own. The object name serves for
// lookups, and the "card" property can be matched by a style sheet selector.
QFrame *financialCard(const char *name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(name));
    card->setProperty("card", true);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

// An empty icon name leaves the icon out, and the title then starts at the left edge.
QWidget *financialHeading(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!icon.isEmpty()) {
        auto *mark = plainLabel(row);
        // Passing the device pixel ratio keeps the 20 pixel icon sharp on dense screens.
        mark->setPixmap(SvgIcon::pixmap(icon, AppTheme::current().scheme().primary, 20, row->devicePixelRatioF()));
        layout->addWidget(mark);
    }
    auto *title = plainLabel(text, row);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.1);
    title->setFont(bold);
    layout->addWidget(title, 1);
    return row;
}

// The label of a metric by its wire key; every key is written out in full.
QString financialMetricLabel(QStringView key)
{
    if (key == u"gross_sales")
        return t("reports.financial.gross_sales");
    if (key == u"discounts")
        return t("reports.financial.discounts");
    if (key == u"net_sales")
        return t("reports.financial.net_sales");
    if (key == u"refunds")
        return t("reports.financial.refunds");
    if (key == u"net_revenue")
        return t("reports.financial.net_revenue");
    if (key == u"cogs")
        return t("reports.financial.cogs");
    if (key == u"gross_profit")
        return t("reports.financial.gross_profit");
    if (key == u"operating_expenses")
        return t("reports.financial.operating_expenses");
    if (key == u"net_profit")
        return t("reports.financial.net_profit");
    // An unknown key is shown as it stands rather than as an empty label.
    return key.toString();
}

// A line is muted and plain. A deduction is muted too, with its label in brackets and an orange
// amount after a minus. A subtotal is bold under a rule. A result adds a larger font and a colour
// chosen by its sign.
enum class FinancialRowKind { line, deduction, subtotal, result };

// One row of the income statement: the label on the left, the amount on the right.
void financialStatementRow(QVBoxLayout *column, QWidget *parent, const char *key, FinancialRowKind kind, double value)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    const QString keyText = QString::fromLatin1(key);
    QString labelText = financialMetricLabel(keyText);
    QString amountText = reportMoney(value);
    // Deductions are expected as positive figures: the minus is put before the formatted text and
    // the value itself is not negated, so 25 shows as "-" followed by what reportMoney gives for
    // 25.
    if (kind == FinancialRowKind::deduction) {
        labelText = QLatin1Char('(') + labelText + QLatin1Char(')');
        amountText = QLatin1Char('-') + amountText;
    }
    auto *label = kind == FinancialRowKind::line || kind == FinancialRowKind::deduction ? financialMuted(labelText, row)
                                                                                         : plainLabel(labelText, row);
    // Named by wire key, not by translated text, so a row can be found in any language, for
    // example as "financialAmount_cogs".
    label->setObjectName(QStringLiteral("financialLabel_") + keyText);
    auto *amount = plainLabel(amountText, row);
    amount->setObjectName(QStringLiteral("financialAmount_") + keyText);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (kind == FinancialRowKind::deduction)
        financialSetColour(amount, financialOrange);
    if (kind == FinancialRowKind::subtotal || kind == FinancialRowKind::result) {
        QFont bold = label->font();
        bold.setBold(true);
        if (kind == FinancialRowKind::result)
            bold = scaledFont(bold, 1.2);
        label->setFont(bold);
        // Copied after the scaling above, so that the amount gets the same size as its label and
        // differs only in weight.
        QFont heavy = bold;
        heavy.setWeight(QFont::ExtraBold);
        amount->setFont(heavy);
        // The rule enters the column here, while the row itself is added at the end of the
        // function; that order puts the line above the figure it sums up.
        auto *rule = new QFrame(parent);
        rule->setProperty("divider", true);
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
    }
    // Zero counts as green; only a loss is red.
    if (kind == FinancialRowKind::result)
        financialSetColour(amount, value >= 0 ? financialGreen : financialRed);
    layout->addWidget(label, 1);
    layout->addWidget(amount);
    column->addWidget(row);
}

} // namespace

// The rows read as a running subtraction, each subtotal standing below the deduction that leads to
// it: gross sales, less discounts, net sales, and so on down to net profit. Nothing is calculated
// here. Every amount is taken from the totals as given, so a new row needs its figure there and
// its label in financialMetricLabel.
QWidget *financialStatementCard(const FinancialTotals &s, QWidget *parent)
{
    QFrame *card = financialCard("financialIncomeStatement", parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    column->addWidget(financialHeading(QStringLiteral("nav/account_balance"), t("reports.financial.income_statement"), card));
    financialStatementRow(column, card, "gross_sales", FinancialRowKind::line, s.grossSales);
    financialStatementRow(column, card, "discounts", FinancialRowKind::deduction, s.discounts);
    financialStatementRow(column, card, "net_sales", FinancialRowKind::subtotal, s.netSales);
    financialStatementRow(column, card, "refunds", FinancialRowKind::deduction, s.refunds);
    financialStatementRow(column, card, "net_revenue", FinancialRowKind::subtotal, s.netRevenue);
    financialStatementRow(column, card, "cogs", FinancialRowKind::deduction, s.cogs);
    financialStatementRow(column, card, "gross_profit", FinancialRowKind::subtotal, s.grossProfit);
    financialStatementRow(column, card, "operating_expenses", FinancialRowKind::deduction, s.operatingExpenses);
    financialStatementRow(column, card, "net_profit", FinancialRowKind::result, s.netProfit);

    // Sales tax stands below the result as a note, outside the chain of subtractions.
    auto *memo = new QWidget(card);
    auto *memoRow = new QHBoxLayout(memo);
    memoRow->setContentsMargins(0, 6, 0, 0);
    memoRow->setSpacing(6);
    auto *info = plainLabel(memo);
    info->setPixmap(SvgIcon::pixmap(QStringLiteral("info"), AppTheme::current().scheme().onSurfaceVariant, 14,
                                    memo->devicePixelRatioF()));
    QLabel *memoText =
        financialMuted(t("reports.financial.sales_tax_memo", {{QStringLiteral("amount"), reportMoney(s.salesTax)}}), memo,
                       0.85);
    memoText->setObjectName(QStringLiteral("financialSalesTaxMemo"));
    // Wrapping, with the stretch below, lets the note grow downwards instead of widening the card.
    memoText->setWordWrap(true);
    memoRow->addWidget(info);
    memoRow->addWidget(memoText, 1);
    column->addWidget(memo);
    return card;
}


// The figures of one sales channel in short form. Two such cards use the same object names for
// their amounts, so a lookup has to start from the card, whose own name is passed in.
QWidget *financialChannelCard(const char *name, const QString &icon, const QString &label, const QColor &colour,
                              const FinancialTotals &totals, QWidget *parent)
{
    QFrame *card = financialCard(name, parent);
    // The two cards share the row equally, whatever their contents.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *badge = plainLabel(card);
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    // The badge background is the channel colour at 12 percent opacity. HexArgb is needed to carry
    // the alpha into the style sheet; the plain colour name would drop it and hide the icon on its
    // own colour.
    QColor tint = colour;
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(tint.name(QColor::HexArgb)));
    badge->setPixmap(SvgIcon::pixmap(icon, colour, 18, card->devicePixelRatioF()));
    auto *title = plainLabel(card);
    // With its width hint ignored, a long channel name cannot widen the card; it may shrink to 20
    // pixels, and the tooltip keeps the full name readable.
    title->setMinimumWidth(20);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setText(label);
    title->setToolTip(label);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(badge);
    top->addWidget(title, 1);
    column->addLayout(top);
    // Unlike in the statement, the cost figure appears here without brackets or a minus.
    const std::pair<const char *, double> rows[] = {
        {"net_revenue", totals.netRevenue}, {"cogs", totals.cogs}, {"net_profit", totals.netProfit}};
    for (const auto &[key, value] : rows) {
        auto *line = new QHBoxLayout;
        QLabel *metric = financialMuted(financialMetricLabel(QString::fromLatin1(key)), card, 0.85);
        // The metric's name gives way first when space is short, so the amount keeps its full
        // width.
        metric->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *amount = plainLabel(reportMoney(value), card);
        amount->setObjectName(QStringLiteral("financialChannelAmount_") + QString::fromLatin1(key));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wrapped in string views to compare the text; comparing the bare pointers would compare
        // addresses.
        if (QLatin1StringView(key) == QLatin1StringView("net_profit")) {
            QFont f = amount->font();
            f.setBold(true);
            amount->setFont(f);
        }
        line->addWidget(metric, 1);
        line->addWidget(amount);
        column->addLayout(line);
    }
    return card;
}

namespace {

// Chips in rows that wrap when the width runs short.
class FinancialChipFlow final : public QWidget {
public:
    // The height-for-width flag makes the surrounding layout ask for the height at the width it
    // really gives; without it the flow would not gain height when chips wrap.
    explicit FinancialChipFlow(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The chip becomes a direct child, since arrange sets positions in the flow's own coordinates.
    // The comparison strip adds its chips before the flow is shown, and Qt then shows them
    // together with it.
    void add(QWidget *chip)
    {
        chip->setParent(this);
        m_chips.append(chip);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The hint assumes a width of 400; once laid out, heightForWidth gives the height that fits.
    QSize sizeHint() const override { return {400, arrange(400, false)}; }
    // Uses the current width where it exceeds 80, so a wide flow does not demand the tall stack
    // that 80 pixels would need.
    QSize minimumSizeHint() const override { return {80, arrange(std::max(80, width()), false)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The only call that moves chips. It runs the same steps as the measuring calls, so
        // positions and reported height agree.
        arrange(width(), true);
    }

private:
    // Returns the height needed at `width`, and positions the chips only when `place` is set. For
    // chips 90, 80 and 100 wide and 28 high at width 200, the first two sit at x 0 and 98. The
    // third would start at 186 and end at 286, so it wraps to y 36, and the result is 64. Without
    // chips it is 0.
    int arrange(int width, bool place) const
    {
        constexpr int space = 8;
        int x = 0, y = 0, line = 0;
        for (QWidget *chip : m_chips) {
            // A chip wider than the flow is cut to the flow's width; the lower bound of 1 keeps
            // the limit positive when the width is still 0.
            const QSize size = chip->sizeHint().boundedTo(QSize(std::max(1, width), 1000));
            // The test on x keeps a row's first chip where it is, so no empty row is ever started.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + space;
                line = 0;
            }
            if (place)
                chip->setGeometry(x, y, size.width(), size.height());
            x += size.width() + space;
            // The tallest chip sets the row's height and with it the start of the next row.
            line = std::max(line, size.height());
        }
        return y + line;
    }

    QList<QWidget *> m_chips;
};

// One chip showing a metric's name and its change against the previous period, coloured by
// direction.
QWidget *financialDeltaChip(const char *key, double percent, QWidget *parent)
{
    const FinancialDeltaLook look = financialDeltaLook(percent);
    auto *chip = plainLabel(parent);
    chip->setObjectName(QStringLiteral("financialDelta_") + QString::fromLatin1(key));
    // Text and colour are also kept as properties, so they can be read back without taking the
    // rich text apart.
    chip->setProperty("deltaText", look.text);
    chip->setProperty("deltaColour", look.colour);
    QColor fill = look.colour;
    fill.setAlphaF(0.10);
    QColor border = look.colour;
    border.setAlphaF(0.35);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 14px; padding: 4px 10px; }")
                            .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    chip->setTextFormat(Qt::RichText);
    // Both texts are escaped because the label reads its content as markup, where an ampersand or
    // angle bracket in a translation would be misread. The name is joined outside the arg call, so
    // a percent sign with a digit in it is not taken for a placeholder.
    chip->setText(financialMetricLabel(QString::fromLatin1(key)).toHtmlEscaped() +
                  QStringLiteral(" <span style=\"color:%1; font-weight:700\">%2</span>")
                      .arg(look.colour.name(), look.text.toHtmlEscaped()));
    return chip;
}

} // namespace

// Shows the change of three profit figures; the percentages come from the comparison itself,
// looked up by the same keys that name the labels.
QWidget *financialComparisonStrip(const FinancialComparison &comparison, QWidget *parent)
{
    QFrame *card = financialCard("financialComparisonStrip", parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    column->addWidget(financialMuted(t("reports.financial.vs_previous"), card, 0.9));
    auto *flow = new FinancialChipFlow(card);
    for (const char *key : {"net_revenue", "gross_profit", "net_profit"})
        flow->add(financialDeltaChip(key, comparison.delta(QString::fromLatin1(key)), flow));
    column->addWidget(flow);
    return card;
}

namespace {

// The breakdown ring, painted by hand: a hole of 34, sections out to the 130 box's edge with
// a gap of 2 between them, drawn in over 150 ms.
class FinancialRing final : public QWidget {
public:
    static constexpr int side = 130;
    static constexpr qreal holeRadius = 34;
    static constexpr qreal gap = 2;

    FinancialRing(QList<FinancialRingSection> sections, QWidget *parent)
        : QWidget(parent), m_sections(std::move(sections))
    {
        setObjectName(QStringLiteral("financialRing"));
        setFixedSize(side, side);
        // Drives m_progress from 0 to 1 and repaints at each step. The animation starts with
        // construction, deletes itself when it ends, and as a child goes with the ring if that is
        // destroyed earlier.
        auto *grow = new QVariantAnimation(this);
        grow->setStartValue(0.0);
        grow->setEndValue(1.0);
        grow->setDuration(150);
        grow->setEasingCurve(QEasingCurve::Linear);
        connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    }
    const QList<FinancialRingSection> &sections() const { return m_sections; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // financialRingSections gives every section a positive size, so the sum is zero only for
        // an empty list; returning then also avoids a division by zero.
        double sum = 0;
        for (const FinancialRingSection &s : m_sections)
            sum += s.size;
        if (sum <= 0)
            return;
        const QPointF centre(width() / 2.0, height() / 2.0);
        const qreal outer = side / 2.0;
        const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerBox(centre.x() - holeRadius, centre.y() - holeRadius, 2 * holeRadius, 2 * holeRadius);
        // All sections grow together: at progress 0.5 the ring covers 180 degrees and a section
        // with a quarter of the sum covers 45 of them.
        const qreal total = 360.0 * m_progress;
        // Qt counts angles in degrees counterclockwise from three o'clock, so 90 is the top and
        // the negative sweeps below run clockwise.
        qreal start = 90.0; // from the top, clockwise
        QList<std::pair<qreal, qreal>> spans;
        for (const FinancialRingSection &s : m_sections) {
            const qreal sweep = total * s.size / sum;
            // Runs along the outer edge, then back along the hole with the opposite sweep. arcTo
            // adds the straight side between the two arcs, and closing the path adds the other.
            QPainterPath path;
            path.arcMoveTo(outerBox, start);
            path.arcTo(outerBox, start, -sweep);
            path.arcTo(innerBox, start - sweep, sweep);
            path.closeSubpath();
            painter.fillPath(path, s.colour);
            spans.append({start, sweep});
            start -= sweep;
        }
        // The gaps are lines painted over the finished sections, as a later fill would cover half
        // of a line drawn earlier. A single section gets none, since one would cut a full ring
        // open.
        if (m_sections.size() > 1) {
            painter.setPen(QPen(palette().color(QPalette::Window), gap));
            for (const auto &[from, sweep] : spans) {
                // The sine is negated because widget coordinates grow downwards. The line runs
                // from radius 33 to 66, one pixel past both edges, so no sliver of colour is left.
                const qreal a = qDegreesToRadians(from);
                painter.drawLine(centre + QPointF(std::cos(a), -std::sin(a)) * (holeRadius - 1),
                                 centre + QPointF(std::cos(a), -std::sin(a)) * (outer + 1));
            }
        }
        // Percentages wait for the full ring, so they do not travel along while it grows.
        if (m_progress < 1.0)
            return;
        QFont small = font();
        small = scaledFont(small, 0.75);
        small.setWeight(QFont::ExtraBold);
        painter.setFont(small);
        painter.setPen(Qt::white);
        for (qsizetype i = 0; i < m_sections.size(); ++i) {
            if (!m_sections.at(i).title)
                continue;
            // The middle lies half a sweep clockwise from the start: start 90 with sweep 90 gives
            // 45 degrees, the upper right. The radius is halfway between hole and edge, (34 + 65)
            // / 2 = 49.5.
            const qreal mid = qDegreesToRadians(spans.at(i).first - spans.at(i).second / 2);
            const qreal r = (holeRadius + outer) / 2;
            const QPointF at = centre + QPointF(std::cos(mid), -std::sin(mid)) * r;
            painter.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, *m_sections.at(i).title);
        }
    }

private:
    QList<FinancialRingSection> m_sections;
    qreal m_progress = 0;
};

// Three known keys get a translated name; any other segment shows the label that came with the
// report.
QString financialSegmentLabel(const FinancialPieSegment &segment)
{
    if (segment.key == QLatin1String("cogs") || segment.key == QLatin1String("operating_expenses") ||
        segment.key == QLatin1String("net_profit"))
        return financialMetricLabel(segment.key);
    return segment.label;
}

} // namespace

QWidget *financialPieCard(const FinancialReport &report, QWidget *parent)
{
    QFrame *card = financialCard("financialPieCard", parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(financialHeading(QString(), t("reports.financial.net_revenue_breakdown"), card));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // Section i belongs to segment i. The legend below indexes this list by segment, so it must
    // keep one section per segment in the same order.
    const QList<FinancialRingSection> sections = financialRingSections(report);
    row->addWidget(new FinancialRing(sections, card), 0, Qt::AlignVCenter);
    auto *legend = new QVBoxLayout;
    legend->setSpacing(6);
    // The legend shows each segment's true amount, including zero and negative ones that have only
    // a hairline in the ring.
    for (qsizetype i = 0; i < report.segments.size(); ++i) {
        const FinancialPieSegment &segment = report.segments.at(i);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *square = plainLabel(card);
        square->setFixedSize(10, 10);
        square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(sections.at(i).colour.name()));
        auto *name = plainLabel(financialSegmentLabel(segment), card);
        name->setObjectName(QStringLiteral("financialLegendLabel"));
        // The name yields down to 40 pixels, which leaves the amount readable in a narrow card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setMinimumWidth(40);
        auto *amount = plainLabel(reportMoney(segment.amount), card);
        amount->setObjectName(QStringLiteral("financialLegendAmount"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(square, 0, Qt::AlignVCenter);
        line->addWidget(name, 1);
        line->addWidget(amount);
        legend->addLayout(line);
    }
    // Keeps the lines together at the top when the ring is taller than the legend.
    legend->addStretch(1);
    row->addLayout(legend, 1);
    column->addLayout(row);
    return card;
}


// The count selects the plural form and is not checked here: a count of 0 builds a banner too, so
// the caller decides whether one is wanted.
QWidget *financialBanner(qint64 count, QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("financialDataQualityBanner"));
    // The selector must match the object name set above; it keeps the border and background off
    // the labels inside.
    banner->setStyleSheet(QStringLiteral("#financialDataQualityBanner { background: #FFF8E1; border: 1px solid #FFCA28; "
                                         "border-radius: 8px; }"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = plainLabel(banner);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), QColor(0xF5, 0x7F, 0x17), 20, banner->devicePixelRatioF()));
    auto *text = plainLabel(tPlural(QStringLiteral("reports.financial.missing_cost_lines"), count),
                            banner);
    text->setObjectName(QStringLiteral("financialDataQualityText"));
    text->setWordWrap(true);
    // A fixed dark tone to go with the fixed pale background; a theme's text colour could be light
    // and vanish on it.
    financialSetColour(text, QColor(0x6D, 0x4C, 0x00));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return banner;
}

// The arrow carries the sign, so the number is printed without one: 12.34 gives an up arrow and
// "12.3%", -5 a down arrow and "5.0%". No change counts as rising. The direction is taken before
// rounding, so -0.04 shows a red "0.0%" with a down arrow.
FinancialDeltaLook financialDeltaLook(double percent)
{
    const bool rising = percent >= 0;
    return {QString(rising ? QChar(0x2191) : QChar(0x2193)) + QLatin1Char(' ') +
                QString::number(std::fabs(percent), 'f', 1) + QLatin1Char('%'),
            rising ? financialGreen : financialRed};
}

// Sizes set the arcs, while the printed percentage is the share of the report's basis amount, so
// the two agree only when the segments add up to that basis. With a basis of 1000, a segment of
// 650 is titled "65%", one of 50 stays below the 0.08 limit and gets no title, and one of -100
// becomes an untitled hairline.
QList<FinancialRingSection> financialRingSections(const FinancialReport &report)
{
    QList<FinancialRingSection> sections;
    for (qsizetype i = 0; i < report.segments.size(); ++i) {
        const FinancialPieSegment &segment = report.segments.at(i);
        FinancialRingSection s;
        // A zero or negative segment keeps a hairline section.
        s.size = segment.amount > 0 ? segment.amount : 0.0001;
        s.colour = financialPalette[i % 4];
        // A basis of zero or less gives a share of 0, which avoids the division and leaves the
        // section untitled.
        const double share = report.basisAmount > 0 ? segment.amount / report.basisAmount : 0.0;
        if (share >= 0.08)
            s.title = QString::number(share * 100, 'f', 0) + QLatin1Char('%');
        sections.append(s);
    }
    return sections;
}

} // namespace zv
