/*
 * Maps tiers, statuses, actions and amounts to colours and text, and builds the cards, badges,
 * avatar and meter that show them. The widgets get their text and accent colours from the free
 * functions in their constructors, and the paint handlers draw what was stored. They have no
 * setters of their own for this data, so new data means a new widget. Theme colours taken in a
 * constructor also stay until the widget is rebuilt, while the avatar's gradient and the meter's
 * track read the current scheme at each paint.
 */
#include "feature/subscription/presentation/widgets/subscription_admin_views.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace zv::subadmin {

namespace {

// Judges dark by the surface colour itself, below half lightness, so it holds for whatever scheme
// is current.
bool subadminDark()
{
    return AppTheme::current().scheme().surface.lightnessF() < 0.5;
}

QString subadminCss(const QColor &c)
{
    // HexArgb writes the alpha first, as #AARRGGBB, which Qt style sheets understand. The plain
    // name() would drop the alpha and turn the light tints into solid colours.
    return c.name(QColor::HexArgb);
}

} // namespace

QColor tierColor(const QString &tier)
{
    if (tier == u"premium")
        return QColor(0x7C, 0x4D, 0xFF);
    if (tier == u"pro")
        return QColor(0x21, 0x96, 0xF3);
    if (tier == u"basic")
        return QColor(0x9E, 0x9E, 0x9E);
    // Tier names are compared exactly, case included; a tier outside the three above gets this
    // orange.
    return QColor(0xFB, 0x8C, 0x00);
}

QColor statusColor(const QString &status)
{
    if (status == u"active")
        return QColor(0x2E, 0x7D, 0x32);
    if (status == u"past_due")
        return QColor(0xF5, 0x7C, 0x00);
    if (status == u"suspended")
        return QColor(0xC6, 0x28, 0x28);
    // Covers "expired" as well as a status not listed above.
    return QColor(0x75, 0x75, 0x75);
}

QString statusLabel(const QString &status)
{
    if (status == u"active")
        return QStringLiteral("Active");
    if (status == u"past_due")
        return QStringLiteral("Past due");
    if (status == u"suspended")
        return QStringLiteral("Suspended");
    if (status == u"expired")
        return QStringLiteral("Expired");
    // An unlisted status is shown as it came rather than hidden.
    return status;
}

QString fmtMoney(money::Cents cents)
{
    return fmt::usd(cents);
}

QString fmtInt(qint64 value)
{
    return fmt::count(value);
}

QString limitLabel(std::optional<qint64> limit)
{
    // A limit of 0 shows as "0"; only a missing one reads "Unlimited".
    return limit ? fmtInt(*limit) : QStringLiteral("Unlimited");
}

QString fmtDate(const std::optional<QDateTime> &when, const QTimeZone &zone)
{
    if (!when || !when->isValid())
        return QStringLiteral("—");
    // The zone is applied before formatting because it can change the day: 20:00 UTC on 1 March is
    // already 2 March at UTC+7.
    return fmt::shortDate(when->toTimeZone(zone));
}

QString actionLabel(const QString &action)
{
    // The first text of each pair is the wire value and must match exactly; the second is read as
    // Latin-1, so labels should stay plain ASCII.
    static const std::pair<const char16_t *, const char *> labels[] = {
        {u"set_tier", "Tier changed"},        {u"extend", "Extended"},
        {u"suspend", "Suspended"},            {u"resume", "Reactivated"},
        {u"cancel_auto_renew", "Auto-renew off"}, {u"confirm_invoice", "Payment confirmed"},
        {u"reject_invoice", "Payment rejected"},
    };
    for (const auto &[wire, label] : labels)
        if (action == QStringView(wire))
            return QLatin1String(label);
    // An action not in the table is shown by its wire value.
    return action;
}

QString initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Splitting on runs of blanks keeps double spaces from making empty words: "blue  moon shop"
    // gives "BM", and a single word gives one letter.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        out += words[i].left(1).toUpper();
    return out;
}

MeterLook meterLook(qint64 used, std::optional<qint64> limit)
{
    MeterLook look;
    // The ratio stays none without a limit, and also for a limit of 0, which would otherwise
    // divide by zero. Such a meter shows no bar and takes the primary colour. Use above the limit
    // is clamped, so 120 of 100 gives 1.0.
    if (limit && *limit != 0)
        look.ratio = std::clamp(double(used) / double(*limit), 0.0, 1.0);
    // The full case is tested first because it also meets the 0.8 test. With a limit of 100, 79 is
    // primary, 80 is orange and 100 is red.
    if (look.ratio && *look.ratio >= 1.0)
        look.color = QColor(0xC6, 0x28, 0x28);
    else if (look.ratio && *look.ratio >= 0.8)
        look.color = QColor(0xF5, 0x7C, 0x00);
    else
        look.color = AppTheme::current().scheme().primary;
    return look;
}

GlassCard::GlassCard(QWidget *parent, int padding, std::optional<QColor> color)
    : QFrame(parent), m_column(new QVBoxLayout(this))
{
    const ColorScheme &s = AppTheme::current().scheme();
    const bool dark = subadminDark();
    // A colour passed in is used as given, opacity included; only the default backgrounds are made
    // translucent here.
    m_background = color ? *color : dark ? withOpacity(s.surfaceContainerHighest, 0.4) : withOpacity(Qt::white, 0.75);
    m_border = withOpacity(s.outlineVariant, 0.4);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(8);
    // The shadow is stronger on a dark theme, alpha 64 against 13 of 255, since a faint one would
    // hardly show there.
    AppTheme::setElevation(this, 3, QColor(0, 0, 0, dark ? 64 : 13));
}

void GlassCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel border on pixel centres and wholly inside the widget;
    // on the bare rect its outer half would be clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(path, m_background);
    p.setPen(QPen(m_border, 1));
    p.drawPath(path);
}

// The colour follows the tier even when a label replaces the tier's text.
TierBadge::TierBadge(const QString &tier, const QString &label, QWidget *parent)
    : QLabel((label.isEmpty() ? tier : label).toUpper(), parent), m_color(tierColor(tier))
{
    setObjectName(QStringLiteral("adminTierBadge"));
    QFont f = AppTheme::current().font(TextRole::labelSmall);
    f.setBold(true);
    setFont(f);
    // Keeps QLabel from guessing rich text, so markup in a label shows as typed.
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 2px 8px; }")
                      .arg(subadminCss(m_color), subadminCss(withOpacity(m_color, 0.12)), subadminCss(withOpacity(m_color, 0.5))));
    // The badge keeps its size hint, so a layout can't stretch the tint across a row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusBadge::StatusBadge(const QString &status, QWidget *parent)
    : QFrame(parent), m_label(plainLabel(statusLabel(status), this)), m_color(statusColor(status))
{
    setObjectName(QStringLiteral("adminStatusBadge"));
    // The background is tied to the object name set above, and the two must match. A selector on
    // QFrame would reach the labels too, since QLabel is a QFrame.
    setStyleSheet(QStringLiteral("#adminStatusBadge { background: %1; border-radius: 10px; } QLabel { color: %2; background: transparent; }")
                      .arg(subadminCss(withOpacity(m_color, 0.12)), subadminCss(m_color)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(5);
    auto *dot = plainLabel(this);
    dot->setFixedSize(7, 7);
    // The dot's own style sheet wins over the transparent label background set on the badge.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(subadminCss(m_color)));
    row->addWidget(dot);
    QFont f = AppTheme::current().font(TextRole::labelSmall);
    f.setBold(true);
    m_label->setFont(f);
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString StatusBadge::text() const
{
    return m_label->text();
}

StoreAvatar::StoreAvatar(const QString &name, int size, QWidget *parent) : QWidget(parent), m_initials(initials(name))
{
    setObjectName(QStringLiteral("adminStoreAvatar"));
    setFixedSize(size, size);
}

void StoreAvatar::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, s.primary);
    g.setColorAt(1, withOpacity(s.primary, 0.7));
    QPainterPath path;
    // Corners and letters scale with the widget: at 40 pixels the radius is 11.2 and the letters
    // are 14 pixels high.
    path.addRoundedRect(QRectF(rect()), width() * 0.28, height() * 0.28);
    p.fillPath(path, g);
    QFont f = font();
    f.setBold(true);
    // setPixelSize needs a value above 0, which a tiny avatar would otherwise miss once the
    // fraction is cut off.
    f.setPixelSize(std::max(1, int(width() * 0.36)));
    p.setFont(f);
    p.setPen(s.onPrimary);
    p.drawText(rect(), Qt::AlignCenter, m_initials);
}

MetricCard::MetricCard(const QString &icon, const QString &label, const QString &value, const std::optional<QString> &hint,
                       const QColor &color, QWidget *parent)
    : GlassCard(parent)
{
    setObjectName(QStringLiteral("adminMetricCard"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *box = plainLabel(this);
    box->setFixedSize(34, 34);
    box->setAlignment(Qt::AlignCenter);
    // Rendered at the device pixel ratio so the icon stays sharp on high-density screens.
    box->setPixmap(SvgIcon::pixmap(icon, color, 20, devicePixelRatioF()));
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(subadminCss(withOpacity(color, 0.14))));
    column()->addWidget(box);
    // The stretch takes up spare height, keeping the icon at the top and the texts at the bottom
    // when the card is taller than its content.
    column()->addStretch();
    auto *valueLabel = plainLabel(value, this);
    valueLabel->setObjectName(QStringLiteral("adminMetricValue"));
    QFont big = AppTheme::current().font(TextRole::headlineSmall);
    big.setBold(true);
    valueLabel->setFont(big);
    column()->addWidget(valueLabel);
    auto *labelLabel = plainLabel(label, this);
    labelLabel->setObjectName(QStringLiteral("adminMetricLabel"));
    labelLabel->setFont(AppTheme::current().font(TextRole::bodySmall));
    labelLabel->setStyleSheet(QStringLiteral("color: %1;").arg(subadminCss(s.onSurfaceVariant)));
    labelLabel->setWordWrap(true);
    column()->addWidget(labelLabel);
    // Without a hint no label is added, so no empty line is left under the card's text.
    if (hint) {
        auto *hintLabel = plainLabel(*hint, this);
        hintLabel->setObjectName(QStringLiteral("adminMetricHint"));
        hintLabel->setFont(AppTheme::current().font(TextRole::bodySmall));
        hintLabel->setStyleSheet(QStringLiteral("color: %1;").arg(subadminCss(color)));
        column()->addWidget(hintLabel);
    }
}

UsageMeter::UsageMeter(const QString &label, qint64 used, std::optional<qint64> limit, QWidget *parent)
    : QWidget(parent), m_look(meterLook(used, limit))
{
    setObjectName(QStringLiteral("adminUsageMeter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *name = plainLabel(label, this);
    name->setFont(AppTheme::current().font(TextRole::bodyMedium));
    row->addWidget(name, 1);
    // Reads "45 / 100", or "45 / Unlimited" without a limit.
    m_amount = plainLabel(fmtInt(used) + QStringLiteral(" / ") + limitLabel(limit), this);
    m_amount->setObjectName(QStringLiteral("adminUsageMeterText"));
    QFont bold = AppTheme::current().font(TextRole::bodyMedium);
    bold.setBold(true);
    m_amount->setFont(bold);
    row->addWidget(m_amount);
    column->addLayout(row);
    // Leaves room under the text for the bar, which is no child widget: paintEvent draws it in the
    // bottom 6 pixels. A thicker bar needs more space here.
    column->addSpacing(8);
}

QString UsageMeter::amountText() const
{
    return m_amount->text();
}

void UsageMeter::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, height() - 6, width(), 6);
    p.setBrush(s.surfaceContainerHighest);
    p.drawRoundedRect(track, 3, 3);
    // No fill is drawn without a ratio or at 0, leaving the bare track. Otherwise its width is the
    // track's times the ratio: 200 pixels at 0.25 fill 50.
    if (m_look.ratio && *m_look.ratio > 0) {
        p.setBrush(m_look.color);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * *m_look.ratio, track.height()), 3, 3);
    }
}

} // namespace zv::subadmin
