/*
 * Turns report data into what the report tabs show: money, month and range labels, coloured pills,
 * filter segments, export controls and the bar under a table. The free functions do the formatting
 * and hold no state. A pill starts as a look (text plus tone) that ReportBadge paints with the two
 * tone-to-colour functions. The widgets do no loading or exporting themselves: the bottom bar
 * reports clicks through the callbacks it was given, and its owner passes the resulting state back
 * through setInputs.
 */
#include "feature/reports/presentation/widgets/report_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"
#include "core/utils/display_format.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

// The amount becomes whole cents before it is formatted, so the grouping works on an already
// rounded number: 1234.5 becomes 123450 and reads "$1,234.50".
QString reportMoney(double amount)
{
    return fmt::usd(money::roundHalfUp(amount * 100.0));
}

QString reportMonthKey(int year, int month)
{
    // The month is padded to two digits and the year is not, so March 2025 gives "2025-03". Keys
    // of four-digit years therefore also sort by date as plain text.
    return QString::number(year) + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// For a day in March 2025 the keys are 2025-01, 2025-02, 2025-03 and custom. An invalid date has
// month 0, so the loop adds nothing and only "custom" remains.
QStringList reportMonthPeriodKeys(QDate today)
{
    QStringList keys;
    for (int month = 1; month <= today.month(); ++month)
        keys.append(reportMonthKey(today.year(), month));
    keys.append(QStringLiteral("custom"));
    return keys;
}

QString reportPeriodLabel(const QString &key)
{
    if (key == QLatin1String("custom"))
        return t("reports.sales.custom_range");
    // Static, so the pattern is built on the first call and shared by later ones.
    static const QRegularExpression month(QStringLiteral("^(\\d+)-(\\d+)$"));
    const auto match = month.match(key);
    if (!match.hasMatch())
        return key;
    // The pattern checks only the shape, so the date does the range check: "2025-13" matches but
    // is no valid date, and comes back unchanged.
    const QDate first(match.captured(1).toInt(), match.captured(2).toInt(), 1);
    if (!first.isValid())
        return key;
    return fmt::monthYear(first);
}

DateRange reportRangeForMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // Stepping to the next month's first day and one day back finds the last day without a table
    // of month lengths: February 2024 goes to 1 March, then to 29 February. A month outside 1 to
    // 12 gives two invalid dates.
    return {first, first.addMonths(1).addDays(-1)};
}

ReportBadgeLook reportStatusBadge(const QString &status)
{
    // Matching uses the lower-case copy, which keeps its underscores, while the text is made from
    // the status as it came. "Partially_Paid" thus matches "partially_paid" and reads "PARTIALLY
    // PAID". A status in none of the lists keeps its text and stays grey.
    const QString lower = status.toLower();
    ReportBadgeLook look{QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper(), ReportTone::grey};
    const auto in = [&lower](std::initializer_list<const char *> values) {
        for (const char *v : values)
            if (lower == QLatin1String(v))
                return true;
        return false;
    };
    if (in({"completed", "paid", "approved"}))
        look.tone = ReportTone::green;
    else if (in({"cancelled", "voided", "refunded"}))
        look.tone = ReportTone::red;
    else if (in({"pending", "draft"}))
        look.tone = ReportTone::orange;
    else if (in({"posted", "partially_paid"}))
        look.tone = ReportTone::blue;
    return look;
}

// Only the comparison ignores case. An empty channel counts as not online and gives a green look
// without text.
ReportBadgeLook reportChannelBadge(const QString &channel)
{
    return {channel.toUpper(), channel.toLower() == QLatin1String("online") ? ReportTone::blue : ReportTone::green};
}

// The look holds the finished, translated text, so a look made earlier does not follow a later
// change of language.
ReportBadgeLook reportLowStockBadge(bool isLowStock)
{
    return isLowStock ? ReportBadgeLook{t("reports.shared.status_low"), ReportTone::red}
                      : ReportBadgeLook{t("reports.shared.status_ok"), ReportTone::green};
}

QColor reportToneBackground(ReportTone tone)
{
    // There is no default label, so a compiler that warns about incomplete switches can point out
    // a newly added tone. Grey leaves the switch and takes the colour below it.
    switch (tone) {
    case ReportTone::green: return QColor(0xE8, 0xF5, 0xE9);
    case ReportTone::red: return QColor(0xFF, 0xEB, 0xEE);
    case ReportTone::orange: return QColor(0xFF, 0xF3, 0xE0);
    case ReportTone::blue: return QColor(0xE3, 0xF2, 0xFD);
    case ReportTone::purple: return QColor(0xF3, 0xE5, 0xF5);
    case ReportTone::grey: break;
    }
    return QColor(0xEE, 0xEE, 0xEE);
}

// The darker partner of each background colour. A new tone needs an entry in both functions, or
// its pill falls back to grey in one of them.
QColor reportToneText(ReportTone tone)
{
    switch (tone) {
    case ReportTone::green: return QColor(0x2E, 0x7D, 0x32);
    case ReportTone::red: return QColor(0xC6, 0x28, 0x28);
    case ReportTone::orange: return QColor(0xE6, 0x51, 0x00);
    case ReportTone::blue: return QColor(0x15, 0x65, 0xC0);
    case ReportTone::purple: return QColor(0x6A, 0x1B, 0x9A);
    case ReportTone::grey: break;
    }
    return QColor(0x61, 0x61, 0x61);
}

// The font is set on the widget itself because both sizeHint and the painting read it from there.
// The fixed policy keeps a layout from stretching the pill beyond its hint.
ReportBadge::ReportBadge(ReportBadgeLook look, QWidget *parent) : QWidget(parent), m_look(std::move(look))
{
    QFont small = font();
    small = scaledFont(small, 0.8);
    small.setBold(true);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReportBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The margins are 8 pixels on the left and right and 3 above and below, so a text 50 wide and
    // 14 high asks for 66 by 20.
    return {metrics.horizontalAdvance(m_look.text) + 16, metrics.height() + 6};
}

void ReportBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the smoothed edge stays inside the widget. A
    // height of 20 leaves a box of 19 and a corner radius of 9.5, which rounds the ends fully.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(reportToneBackground(m_look.tone));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The background was filled without a pen. Text is drawn with the pen, so it must be set again
    // here or no label would appear.
    painter.setPen(reportToneText(m_look.tone));
    painter.drawText(box, Qt::AlignCenter, m_look.text);
}

DateRange reportPickerInitial(const std::optional<DateRange> &custom, const DateRange &effective, QDate today)
{
    DateRange range = custom ? *custom : effective;
    // The end is cut first, and the start is then held to the cut end, so the range cannot come
    // out reversed. With today at 5 June, 10 to 30 June becomes 5 to 5 June, and 1 to 30 June
    // becomes 1 to 5 June.
    range.last = std::min(range.last, today);
    range.first = std::min(range.first, range.last);
    return range;
}

QString reportRangeLabel(const std::optional<DateRange> &range)
{
    if (!range)
        return t("reports.common.all_dates");
    // The en dash lies outside Latin-1, so the separator is decoded from UTF-8 bytes.
    return fmt::shortDate(range->first) + QString::fromUtf8(" \u2013 ") + fmt::shortDate(range->last);
}

ReportSummaryChip::ReportSummaryChip(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *top = plainLabel(label, this);
    top->setObjectName(QStringLiteral("reportChipLabel"));
    // The label's own palette and font are copied and changed in one respect each, so everything
    // else about them stays as plainLabel set it. The colour is read from the theme once, at
    // construction.
    QPalette muted = top->palette();
    muted.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    top->setPalette(muted);
    QFont small = top->font();
    small = scaledFont(small, 0.85);
    top->setFont(small);
    auto *bottom = plainLabel(value, this);
    bottom->setObjectName(QStringLiteral("reportChipValue"));
    QFont bold = bottom->font();
    bold.setBold(true);
    bottom->setFont(bold);
    column->addWidget(top);
    column->addWidget(bottom);
}

// Callers connect to the button but put the guard in their layout, as ReportBottomBar does. The
// guard takes the given name with "Guard" added.
ReportExportButton makeReportExportButton(const QString &name, PermissionCubit *permissions, QWidget *parent)
{
    ReportExportButton made;
    made.button = new QPushButton(SvgIcon::icon(QStringLiteral("save"), AppTheme::current().scheme().onPrimary, 18),
                                  t("reports.common.export"));
    made.button->setObjectName(name);
    made.button->setProperty("variant", QStringLiteral("filled"));
    // The spinner is a child of the button, so it moves and hides with it. It sits at a fixed spot
    // near the left edge, where the icon is shown when idle.
    auto *spinner = new ArcSpinner(14, 2, 270, 900, made.button);
    spinner->setFixedSize(16, 16);
    spinner->move(10, 8);
    // Without an explicit hide, a child made before its parent is shown would appear together with
    // it.
    spinner->hide();
    made.spinner = spinner;
    made.guard = new PermissionGuard(made.button, PermissionGuardMode::hide, QStringLiteral("analytics"),
                                     QStringLiteral("export"), permissions, parent);
    made.guard->setObjectName(name + QStringLiteral("Guard"));
    return made;
}

// The two flags are independent: exporting swaps the icon for the spinner, and only disabled
// blocks clicks. A caller that wants no second click during an export must pass both.
void ReportExportButton::setExporting(bool exporting, bool disabled)
{
    button->setEnabled(!disabled);
    // An empty icon clears the place the spinner turns in, while the button's text stays.
    button->setIcon(exporting ? QIcon() : SvgIcon::icon(QStringLiteral("save"), AppTheme::current().scheme().onPrimary, 18));
    spinner->setVisible(exporting);
}

// Both callbacks may be empty, since each click handler tests its own first; calling an empty
// std::function would throw.
ReportBottomBar::ReportBottomBar(PermissionCubit *permissions, std::function<void()> onLoadMore,
                                 std::function<void()> onExport, QWidget *parent)
    : QWidget(parent), m_onLoadMore(std::move(onLoadMore)), m_onExport(std::move(onExport))
{
    setObjectName(QStringLiteral("reportBottomBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *line = new QFrame(this);
    line->setProperty("divider", true);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(row);
    m_showing = plainLabel(this);
    m_showing->setObjectName(QStringLiteral("reportShowing"));
    row->addWidget(m_showing);
    row->addStretch(1);
    m_loadMore = new QPushButton(t("reports.common.load_more"), this);
    m_loadMore->setObjectName(QStringLiteral("reportLoadMore"));
    m_loadMore->setProperty("variant", QStringLiteral("outlined"));
    m_loadMoreSpinner = new ArcSpinner(14, 2, 270, 900, m_loadMore);
    m_loadMoreSpinner->setFixedSize(16, 16);
    m_loadMoreSpinner->hide();
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        if (m_onLoadMore)
            m_onLoadMore();
    });
    row->addWidget(m_loadMore);
    m_export = makeReportExportButton(QStringLiteral("reportExport"), permissions, this);
    connect(m_export.button, &QPushButton::clicked, this, [this] {
        if (m_onExport)
            m_onExport();
    });
    row->addWidget(m_export.guard);
    // Must stay last, because setInputs writes to the label, both buttons and the spinner created
    // above. The defaults give 0 of 0 with no load-more button.
    setInputs({});
}

// Each call carries the complete state and sets every part from it, so a field left at its default
// switches that part off rather than keeping its earlier value.
void ReportBottomBar::setInputs(const ReportBottomBarInputs &inputs)
{
    m_showing->setText(t("reports.common.showing", {{QStringLiteral("shown"), QString::number(inputs.shown)},
                                                     {QStringLiteral("total"), QString::number(inputs.total)}}));
    m_loadMore->setVisible(inputs.hasMore);
    m_loadMore->setEnabled(!inputs.isLoadingMore);
    // The text makes way for the spinner, which is centred from the button's size at this moment:
    // a button 100 by 36 puts the 16-pixel spinner at 42, 10.
    m_loadMore->setText(inputs.isLoadingMore ? QString() : t("reports.common.load_more"));
    m_loadMoreSpinner->setVisible(inputs.isLoadingMore);
    if (inputs.isLoadingMore)
        m_loadMoreSpinner->move((m_loadMore->width() - 16) / 2, (m_loadMore->height() - 16) / 2);
    m_export.setExporting(inputs.isExporting, inputs.exportDisabled);
}

// An export without a path and every status other than exported or error show nothing. An error
// without a message uses the general error text.
void showReportMessage(QWidget *context, ReportStatus status, const std::optional<QString> &errorMessage,
                       const std::optional<QString> &exportedFilePath)
{
    if (status == ReportStatus::exported && exportedFilePath)
        AppMessage::success(context, t("reports.common.exported_to", {{QStringLiteral("path"), *exportedFilePath}}));
    else if (status == ReportStatus::error)
        AppMessage::error(context, errorMessage.value_or(t("common.error_occurred")));
}

// The caller owns the layout and must check the initial segment, as none is checked here. Ids
// should differ and not be -1, which makes QButtonGroup assign one of its own.
QButtonGroup *addReportSegments(QHBoxLayout *row, QWidget *parent, const QString &prefix,
                                const QList<ReportSegment> &segments)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Changes the caller's row, so that neighbouring segments touch and read as one control.
    row->setSpacing(0);
    auto *group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (const ReportSegment &s : segments) {
        auto *segment = s.icon.isEmpty() ? new QPushButton(s.label, parent)
                                         : new QPushButton(SvgIcon::icon(s.icon, scheme.primary, 16), s.label, parent);
        segment->setObjectName(prefix + s.name);
        segment->setCheckable(true);
        styleReportChoice(segment, scheme.primaryContainer, scheme.onPrimaryContainer, 8);
        group->addButton(segment, s.id);
        row->addWidget(segment);
    }
    return group;
}

void styleReportChoice(QPushButton *button, const QColor &fill, const QColor &text, int radius)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                       " padding: 5px 12px; font-weight: 400; }"
                       " QPushButton:hover { background: %5; }"
                       " QPushButton:checked { background: %6; color: %7; border-color: %7; font-weight: 700; }")
            .arg(scheme.surface.name(), scheme.onSurface.name(), scheme.outline.name())
            .arg(radius)
            .arg(scheme.surfaceContainerHigh.name(), fill.name(), text.name()));
}

} // namespace zv
