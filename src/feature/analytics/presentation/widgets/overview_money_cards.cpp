#include "feature/analytics/presentation/widgets/overview_money_cards.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/analytics/presentation/widgets/overview_donut.h"
#include "feature/analytics/presentation/widgets/overview_money.h"
#include "feature/analytics/presentation/widgets/overview_rules.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

namespace zv {

namespace {

const QColor kMoneyCardsGreen(0x2E, 0x7D, 0x32);
const QColor kMoneyCardsRed(0xC6, 0x28, 0x28);
const QColor kMoneyCardsGrey(0x75, 0x75, 0x75);
const QColor kMoneyCardsInk(0x1F, 0x23, 0x28);

const QColor kBreakdownPalette[] = {QColor(0xFF, 0xB3, 0x00), QColor(0x5C, 0x6B, 0xC0), QColor(0x26, 0xA6, 0x9A),
                                    QColor(0xEF, 0x53, 0x50), QColor(0x8D, 0x6E, 0x63), QColor(0x7E, 0x57, 0xC2)};

QLabel *moneyCardsLabel(const QString &text, TextRole role, const QColor &color, bool bold = false,
                        QWidget *parent = nullptr)
{
    auto *label = plainLabel(text, parent);
    QFont font = AppTheme::current().font(role);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *moneyCardsDot(const QColor &color, int size, int radius)
{
    auto *dot = new QFrame;
    dot->setFixedSize(size, size);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(color.name()).arg(radius));
    return dot;
}

QFont moneyCardsFont(TextRole role, bool bold)
{
    QFont font = AppTheme::current().font(role);
    font.setBold(bold);
    return font;
}

// One line of a legend: a mark, the name, and at the right the amount with a line under it.
QWidget *moneyCardsLegendLine(QWidget *mark, const QString &name, const QString &share, const QString &amount,
                              const QString &below)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto *nameLabel = moneyCardsLabel(name, TextRole::bodyMedium, kMoneyCardsInk);
    nameLabel->setObjectName(QStringLiteral("legendName"));
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel->setMinimumWidth(40);
    row->addWidget(nameLabel, 1);
    if (!share.isEmpty()) {
        auto *shareLabel = moneyCardsLabel(share, TextRole::bodySmall, kMoneyCardsGrey);
        shareLabel->setObjectName(QStringLiteral("legendShare"));
        row->addWidget(shareLabel);
    }
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    auto *amountLabel = moneyCardsLabel(amount, TextRole::bodyMedium, kMoneyCardsInk, true);
    amountLabel->setObjectName(QStringLiteral("legendAmount"));
    amountLabel->setAlignment(Qt::AlignRight);
    right->addWidget(amountLabel);
    if (!below.isEmpty()) {
        auto *belowLabel = moneyCardsLabel(below, TextRole::bodySmall, kMoneyCardsGrey);
        belowLabel->setAlignment(Qt::AlignRight);
        right->addWidget(belowLabel);
    }
    row->addLayout(right);
    return line;
}

} // namespace

OverviewWidthSwitch::OverviewWidthSwitch(int threshold, QWidget *first, QWidget *second, QWidget *parent)
    : QWidget(parent), m_threshold(threshold), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)), m_first(first)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(first, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_layout->addWidget(second, 1, Qt::AlignTop);
}

bool OverviewWidthSwitch::isSideBySide() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

void OverviewWidthSwitch::arrange(int width)
{
    const bool beside = width >= m_threshold;
    m_layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setAlignment(m_first, beside ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
}

void OverviewWidthSwitch::resizeEvent(QResizeEvent *event)
{
    arrange(event->size().width());
    QWidget::resizeEvent(event);
}

RevenueBreakdownCard::RevenueBreakdownCard(RevenueBreakdownPtr breakdown, QWidget *parent)
    : QWidget(parent), m_breakdown(breakdown ? std::move(breakdown) : std::make_shared<const RevenueBreakdown>())
{
    setObjectName(QStringLiteral("revenueBreakdownCard"));
    const QColor primary = AppTheme::current().scheme().primary;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *chipRow = new QWidget;
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    m_chips = new QButtonGroup(this);
    const char *keys[] = {"seller.overview.breakdown_dim_payment", "seller.overview.breakdown_dim_source",
                          "seller.overview.breakdown_dim_type"};
    const char *names[] = {"breakdownChipPayment", "breakdownChipSource", "breakdownChipType"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(t(keys[i]), chipRow);
        chip->setObjectName(QLatin1String(names[i]));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #D0D5DD;border-radius:14px;padding:4px 12px;"
                                           "color:#667085;background:white;}"
                                           "QPushButton:checked{background:%1;border-color:%1;color:%2;}")
                                .arg(primary.name(), AppTheme::current().scheme().onPrimary.name()));
        m_chips->addButton(chip, i);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 4);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    chipRow->setStyleSheet(QString());
    column->addWidget(chipScroll);
    m_chips->button(0)->setChecked(true);
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) { setDimension(Dimension(id)); });

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_empty = moneyCardsLabel(t("seller.overview.breakdown_empty"), TextRole::bodyMedium, kMoneyCardsGrey);
    m_empty->setObjectName(QStringLiteral("breakdownEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    m_empty->setStyleSheet(QStringLiteral("background:#F7F7F8;border-radius:12px;"));
    m_stack->addWidget(m_empty);

    auto *chart = new QWidget;
    auto *row = new QHBoxLayout(chart);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_donut = new OverviewDonut(150, chart);
    m_donut->setObjectName(QStringLiteral("breakdownDonut"));
    connect(m_donut, &OverviewDonut::touched, this, [this](int index) { m_touched = index; });
    row->addWidget(m_donut, 0, Qt::AlignVCenter);
    auto *legendBox = new QWidget(chart);
    legendBox->setObjectName(QStringLiteral("breakdownLegend"));
    m_legend = new QVBoxLayout(legendBox);
    m_legend->setContentsMargins(0, 0, 0, 0);
    m_legend->setSpacing(4);
    row->addWidget(legendBox, 1, Qt::AlignVCenter);
    m_stack->addWidget(chart);
    column->addWidget(body);
    render();
}

void RevenueBreakdownCard::setBreakdown(RevenueBreakdownPtr breakdown)
{
    m_breakdown = breakdown ? std::move(breakdown) : std::make_shared<const RevenueBreakdown>();
    render();
}

void RevenueBreakdownCard::setDimension(Dimension dimension)
{
    m_chips->button(int(dimension))->setChecked(true);
    if (dimension == m_dimension)
        return;
    m_dimension = dimension;
    m_touched = -1;
    m_donut->setTouchedIndex(-1);
    render();
}

QList<BreakdownSlice> RevenueBreakdownCard::slices() const
{
    switch (m_dimension) {
    case Dimension::payment: return m_breakdown->byPaymentMethod;
    case Dimension::source: return m_breakdown->bySource;
    case Dimension::type: return m_breakdown->byOrderType;
    }
    return {};
}

void RevenueBreakdownCard::render()
{
    const QList<BreakdownSlice> shown = slices();
    double total = 0;
    for (const BreakdownSlice &slice : shown)
        total += slice.revenue;
    if (shown.isEmpty() || total <= 0) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentIndex(1);
    QList<OverviewDonut::Section> sections;
    for (int i = 0; i < shown.size(); ++i) {
        const BreakdownSlice &slice = shown[i];
        sections.append({breakdownSectionValue(slice.revenue), kBreakdownPalette[i % 6],
                         breakdownSectionTitle(slice.revenue, total).value_or(QString())});
    }
    m_donut->setSections(sections);
    m_donut->setTouchedIndex(m_touched);

    clearLayout(m_legend);
    for (int i = 0; i < std::min<int>(legendLines, shown.size()); ++i) {
        const BreakdownSlice &slice = shown[i];
        m_legend->addWidget(moneyCardsLegendLine(
            moneyCardsDot(kBreakdownPalette[i % 6], 10, 2), breakdownSliceName(slice.key), QString(),
            formatOverviewIncome(slice.revenue),
            tPlural(QStringLiteral("seller.overview.breakdown_orders"), slice.orders)));
    }
    if (shown.size() > legendLines) {
        auto *more = moneyCardsLabel(t("seller.overview.breakdown_more", {{"count", QString::number(shown.size() - legendLines)}}),
                                     TextRole::bodySmall, kMoneyCardsGrey);
        more->setObjectName(QStringLiteral("breakdownMore"));
        m_legend->addWidget(more);
    }
}

ProfitLossPieCard::ProfitLossPieCard(ProfitAndLossPtr profitAndLoss, bool isRefreshing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profitLossCard"));
    const QColor primary = AppTheme::current().scheme().primary;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(moneyCardsLabel(t("seller.overview.pnl_title"), TextRole::titleSmall, kMoneyCardsInk, true));
    auto *spinner = new ArcSpinner(14, 2, 270, 900, this);
    spinner->setColor(primary);
    spinner->setObjectName(QStringLiteral("pnlRefreshing"));
    m_spinner = spinner;
    header->addWidget(m_spinner);
    header->addStretch(1);
    m_period = moneyCardsLabel(QString(), TextRole::bodySmall, kMoneyCardsGrey);
    m_period->setObjectName(QStringLiteral("pnlPeriod"));
    header->addWidget(m_period);
    column->addLayout(header);

    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("pnlMarginChips"));
    auto *chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    column->addWidget(m_chips);

    m_donut = new OverviewDonut(170);
    m_donut->setObjectName(QStringLiteral("pnlDonut"));
    connect(m_donut, &OverviewDonut::touched, this, [this](int index) { m_touched = index; });
    auto *legendBox = new QWidget;
    legendBox->setObjectName(QStringLiteral("pnlLegend"));
    m_legend = new QVBoxLayout(legendBox);
    m_legend->setContentsMargins(0, 0, 0, 0);
    m_legend->setSpacing(6);
    auto *chart = new OverviewWidthSwitch(besideFrom, m_donut, legendBox, this);
    chart->setObjectName(QStringLiteral("pnlChartBlock"));
    column->addWidget(chart);

    m_statement = new QWidget(this);
    m_statement->setObjectName(QStringLiteral("pnlStatement"));
    auto *statement = new QVBoxLayout(m_statement);
    statement->setContentsMargins(0, 0, 0, 0);
    statement->setSpacing(0);
    column->addWidget(m_statement);

    m_warning = new QFrame(this);
    m_warning->setObjectName(QStringLiteral("pnlMissingCostWarning"));
    m_warning->setStyleSheet(QStringLiteral("#pnlMissingCostWarning{background:#FFF8E1;border:1px solid #FFCA28;border-radius:10px;}"));
    auto *warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(12, 10, 12, 10);
    auto *icon = plainLabel(m_warning);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("warning"), QColor(0xEF, 0x6C, 0x00), 18, devicePixelRatioF()));
    warningRow->addWidget(icon, 0, Qt::AlignTop);
    m_warningText = moneyCardsLabel(QString(), TextRole::bodySmall, QColor(0x8A, 0x4B, 0x00));
    m_warningText->setWordWrap(true);
    warningRow->addWidget(m_warningText, 1);
    column->addWidget(m_warning);

    setProfitAndLoss(std::move(profitAndLoss), isRefreshing);
}

// The segments the statement names too read as the statement does, in the interface language;
// any other segment by the name the service gives it.
static QString pnlLegendName(const ProfitAndLossSegment &segment)
{
    if (segment.key == u"cogs")
        return t("seller.overview.pnl_cogs");
    if (segment.key == u"operating_expenses")
        return t("seller.overview.pnl_operating_expenses");
    if (segment.key == u"net_profit")
        return t("seller.overview.pnl_net_profit");
    return segment.label.isEmpty() ? segment.key : segment.label;
}

void ProfitLossPieCard::setProfitAndLoss(ProfitAndLossPtr profitAndLoss, bool isRefreshing)
{
    m_pnl = profitAndLoss ? std::move(profitAndLoss) : std::make_shared<const ProfitAndLoss>();
    m_refreshing = isRefreshing;
    render();
}

void ProfitLossPieCard::render()
{
    const ProfitAndLoss &pnl = *m_pnl;
    const ProfitAndLossSummary &s = pnl.summary;
    m_spinner->setVisible(m_refreshing);
    const QString period = pnl.period.from.isEmpty() || pnl.period.to.isEmpty() ? QString() : pnlPeriodText(pnl.period);
    m_period->setText(period);
    m_period->setVisible(!period.isEmpty());

    const bool figures = pnlHasFigures(s);
    m_chips->setVisible(figures);
    clearLayout(m_chips->layout());
    if (figures) {
        const PnlMargins margins = pnlMargins(s);
        const auto chip = [this](const char *key, double pct, const char *name) {
            const QColor color = pct >= 0 ? kMoneyCardsGreen : kMoneyCardsRed;
            auto *box = new QFrame;
            box->setObjectName(QLatin1String(name));
            QColor fill = color;
            fill.setAlphaF(0.08);
            box->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:10px;}")
                                   .arg(QLatin1String(name), fill.name(QColor::HexArgb)));
            auto *inner = new QVBoxLayout(box);
            inner->setContentsMargins(10, 8, 10, 8);
            inner->setSpacing(2);
            auto *label = moneyCardsLabel(t(key), TextRole::bodySmall, kMoneyCardsGrey);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            inner->addWidget(label);
            auto *value = moneyCardsLabel(pnlMarginText(pct), TextRole::titleSmall, color, true);
            value->setObjectName(QStringLiteral("chipValue"));
            inner->addWidget(value);
            static_cast<QHBoxLayout *>(m_chips->layout())->addWidget(box, 1);
        };
        chip("seller.overview.pnl_gross_margin", margins.gross, "pnlGrossMargin");
        chip("seller.overview.pnl_net_margin", margins.net, "pnlNetMargin");
        chip("seller.overview.pnl_discount_rate", margins.discount, "pnlDiscountRate");
    }

    QList<ProfitAndLossSegment> shown;
    for (const ProfitAndLossSegment &segment : pnl.pie.segments) {
        if (segment.amount > 0)
            shown.append(segment);
    }
    const double basis = pnl.pie.basisAmount;
    QList<OverviewDonut::Section> sections;
    if (basis > 0) {
        for (const ProfitAndLossSegment &segment : shown)
            sections.append({segment.amount, pnlSegmentColor(segment.key),
                             pnlSectionTitle(segment.amount, basis).value_or(QString())});
    }
    m_donut->setSections(sections);
    m_donut->setTouchedIndex(m_touched);
    m_donut->setPlaceholder(SvgIcon::pixmap(QStringLiteral("home_bar_chart"), kMoneyCardsGrey, 26, devicePixelRatioF()),
                            t("seller.overview.pnl_no_data"));
    const QString caption = pnl.pie.basis == u"net_revenue" ? t("seller.overview.pnl_net_revenue") : pnl.pie.basis;
    m_donut->setCenterLines({{caption, moneyCardsFont(TextRole::bodySmall, false), kMoneyCardsGrey},
                             {formatOverviewIncome(basis), moneyCardsFont(TextRole::titleSmall, true), kMoneyCardsInk}});

    clearLayout(m_legend);
    for (const ProfitAndLossSegment &segment : shown)
        m_legend->addWidget(moneyCardsLegendLine(moneyCardsDot(pnlSegmentColor(segment.key), 10, 5),
                                                 pnlLegendName(segment),
                                                 pnlShareText(segment.amount, basis), formatOverviewIncome(segment.amount),
                                                 QString()));
    m_legend->addStretch(1);

    m_statement->setVisible(figures);
    QLayout *statement = m_statement->layout();
    clearLayout(statement);
    if (figures) {
        struct Row {
            const char *key;
            double amount;
            bool deduction, subtotal, total, bySign;
        };
        const Row rows[] = {
            {"seller.overview.pnl_gross_sales", s.grossSales, false, false, false, false},
            {"seller.overview.pnl_discounts", s.discounts, true, false, false, false},
            {"seller.overview.pnl_net_sales", s.netSales, false, true, false, false},
            {"seller.overview.pnl_refunds", s.refunds, true, false, false, false},
            {"seller.overview.pnl_net_revenue", s.netRevenue, false, true, false, false},
            {"seller.overview.pnl_cogs", s.cogs, true, false, false, false},
            {"seller.overview.pnl_gross_profit", s.grossProfit, false, true, false, true},
            {"seller.overview.pnl_operating_expenses", s.operatingExpenses, true, false, false, false},
            {"seller.overview.pnl_net_profit", s.netProfit, false, false, true, true},
        };
        auto *divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:#EAECF0;"));
        statement->addWidget(divider);
        for (const Row &row : rows) {
            const bool emphasised = row.subtotal || row.total;
            auto *line = new QFrame;
            line->setObjectName(QStringLiteral("pnlRow"));
            if (emphasised)
                line->setStyleSheet(QStringLiteral("#pnlRow{border-top:1px solid #EAECF0;}"));
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(row.deduction ? 14 : 0, 6, 0, 6);
            const TextRole role = row.total ? TextRole::titleSmall : TextRole::bodyMedium;
            auto *label = moneyCardsLabel(t(row.key), role, emphasised ? kMoneyCardsInk : kMoneyCardsGrey, emphasised);
            h->addWidget(label, 1);
            QColor color = row.bySign ? (row.amount >= 0 ? kMoneyCardsGreen : kMoneyCardsRed)
                                      : (row.deduction ? kMoneyCardsGrey : kMoneyCardsInk);
            auto *amount = moneyCardsLabel(pnlAmountText(row.amount, row.deduction, row.bySign), role, color, emphasised);
            amount->setObjectName(QLatin1String(row.key).mid(QLatin1String("seller.overview.").size()));
            h->addWidget(amount);
            statement->addWidget(line);
        }
    }

    m_warning->setVisible(s.missingCostLines > 0);
    m_warningText->setText(tPlural(QStringLiteral("seller.overview.pnl_missing_cost_warning"), s.missingCostLines));
}

} // namespace zv
