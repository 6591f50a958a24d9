/*
 * Builds the overview's labels and the strip that sets this period against the previous one. The
 * elided label starts as a plain one and then gives up its claim on width. The strip does no
 * arithmetic of its own: it hands percentages and deltas from the comparison to the overview's
 * rule and text helpers and lays the results out in three equal columns. The comparison is read
 * only while the strip is built.
 */
#include "feature/analytics/presentation/widgets/overview_summary_widgets.h"

#include "core/services/translator.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "shared/widgets/plain_label.h"

namespace zv {

QLabel *overviewPageLabel(const QString &text, TextRole role, const QColor &color, bool bold)
{
    return plainLabel(text, PlainLook{role, color, bold ? 700 : 400, false});
}

QLabel *overviewPageElided(const QString &text, TextRole role, const QColor &color, bool bold)
{
    auto *label = overviewPageLabel(text, role, color, bold);
    // Ignored makes the layout disregard the text's own width, so a long translation cannot push
    // its row wider. The minimum then stops the label from shrinking to nothing.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(20);
    return label;
}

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
    // The range stays empty when the comparison has no previous range or when the label helper
    // returns none; both cases fall back to the general title.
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
    // The order delta is widened to double so that one formatter serves all three items; only the
    // two money items pass a currency prefix.
    const Item items[] = {{"seller.overview.summary_income", comparison.incomePct, comparison.incomeDelta, QStringLiteral("$")},
                          {"seller.overview.summary_orders", comparison.ordersPct, double(comparison.ordersDelta), QString()},
                          {"seller.overview.summary_aov", comparison.aovPct, comparison.aovDelta, QStringLiteral("$")}};
    for (int i = 0; i < 3; ++i) {
        // A line goes before each item but the first, giving two lines for three items.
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
        // The percentage alone decides arrow, colour and the "up" property, so these three cannot
        // disagree.
        const bool up = overviewChangeIsUp(item.pct);
        const QColor color = up ? kOverviewPageGreen : kOverviewPageRed;
        auto *pill = overviewPageLabel((up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + overviewChangeText(item.pct),
                                       TextRole::labelMedium, color, true);
        pill->setObjectName(QStringLiteral("comparisonChange"));
        pill->setProperty("up", up);
        // The text has the same colour as its tint, so the alpha matters: plain name() would drop
        // it and the text would vanish into an opaque pill.
        QColor tint = color;
        tint.setAlphaF(0.1);
        pill->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;padding:2px 8px;").arg(tint.name(QColor::HexArgb)));
        // The alignment keeps the pill as wide as its text instead of filling the column.
        box->addWidget(pill, 0, Qt::AlignHCenter);
        auto *difference = new OverviewFigureText(overviewDifferenceText(item.delta, item.prefix),
                                                  AppTheme::current().font(TextRole::bodySmall), kOverviewPageGrey);
        difference->setObjectName(QStringLiteral("comparisonDifference"));
        difference->setAlignment(Qt::AlignCenter);
        box->addWidget(difference);
        row->addLayout(box, 1);
    }
    column->addLayout(row);
    // The card is returned without a parent, so the caller must give it one or add it to a layout.
    return new CardContainer(content);
}

} // namespace zv
