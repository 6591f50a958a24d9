/*
 * Builds and paints the pieces of the delivery settings page, from its number fields and cards to
 * the tiles of its area rules. The two painted buttons and the COD card share one scheme: a check
 * change starts an animation, its ticks write a progress value between 0 and 1 and request a
 * repaint, and paintEvent blends colours from that value. A rule tile has no such state: free
 * functions turn the rule into badge, colour and chips, and the constructor lays these out once,
 * so a changed rule needs a new tile. Theme colours are read at each paint in the painted parts,
 * but stored in style sheets and pixmaps elsewhere when those are set.
 */
#include "feature/delivery_config/presentation/widgets/delivery_section_views.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"
#include "core/utils/money.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// The lighter green fills the COD card and marks the "COD ON" chip; the darker one below draws the
// card's border, icon and title.
const QColor kDeliveryGreen(0x2E, 0xCC, 0x71);
const QColor kDeliveryCodGreen(0x27, 0xAE, 0x60);

// Moves each channel, alpha included, in a straight line from `a` at t = 0 to `b` at t = 1. A
// channel of 0.2 in `a` and 0.6 in `b` gives 0.3 at t = 0.25. Since alpha is blended too, an
// opaque colour can fade into a translucent one. `t` is not clamped, so callers keep it between 0
// and 1.
QColor deliveryMix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Takes the colour by value, so a scheme colour passed in keeps its own alpha.
QColor deliveryAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Runs `anim` from the current look towards `target` (1 selected, 0 not).
void deliveryAnimateTo(QVariantAnimation *anim, qreal from, qreal target)
{
    // start() does nothing on a running animation, so a change in mid-flight has to stop it first.
    // Starting from the current look avoids a jump: a button unchecked at 0.4 fades from 0.4 to 0,
    // over the full duration.
    anim->stop();
    anim->setStartValue(from);
    anim->setEndValue(target);
    anim->start();
}

// Creates the animation idle; deliveryAnimateTo() gives it its end points. `value` has to be a
// member of `owner` or live as long, because every tick writes through it. The owner is both
// parent and connection context, so the animation and its connection go away with the widget.
QVariantAnimation *deliveryLookAnimation(QWidget *owner, int ms, qreal *value)
{
    auto *anim = new QVariantAnimation(owner);
    anim->setDuration(ms);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner, [owner, value](const QVariant &v) {
        *value = v.toReal();
        // update() only schedules a paint, and paintEvent then reads the value stored just before.
        owner->update();
    });
    return anim;
}

} // namespace

QString deliveryNumberPrefix(const QString &text)
{
    // Both digit runs and the point are optional, so the pattern also matches nothing: "-5" and
    // "abc" give an empty string, ".5" stays whole and "1.2.3" gives "1.2". The caret ties the
    // match to the start, so digits after a bad character are never picked up.
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d*"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

void installDeliveryNumberFilter(QLineEdit *field)
{
    // textEdited comes from user edits and not from setText(), so the correction below does not
    // call this handler again. For the same reason, text set by code is not filtered here.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString kept = deliveryNumberPrefix(text);
        if (kept == text)
            return;
        // setText() moves the cursor to the end, so its place is read first and limited to the
        // shorter text. Typing "a" between the digits of "12" gives "1a2" with the cursor at 2;
        // "1" is kept and the cursor goes to 1.
        const int cursor = std::min<int>(field->cursorPosition(), int(kept.size()));
        field->setText(kept);
        field->setCursorPosition(cursor);
    });
}

// `into` receives the finished card, while the returned column is where the caller adds content
// below the heading. `card` may be null; otherwise it receives the frame, for callers that need to
// show, hide or find the whole card.
QVBoxLayout *deliverySectionCard(const QString &icon, const QString &title, const char *objectName, QVBoxLayout *into,
                                 QWidget *parent, QWidget **card)
{
    const AppTheme &theme = AppTheme::current();
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(objectName));
    // The selector names this one object because QLabel is a QFrame too: a plain QFrame rule would
    // put the border and background on the labels inside. `objectName` therefore has to be usable
    // as a style sheet id.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(QLatin1String(objectName), theme.scheme().surface.name(),
                                  theme.scheme().outlineVariant.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *iconLabel = plainLabel(frame);
    iconLabel->setObjectName(QStringLiteral("deliverySectionIcon"));
    iconLabel->setPixmap(SvgIcon::pixmap(icon, theme.scheme().primary, 20));
    auto *titleLabel = plainLabel(title, frame);
    titleLabel->setObjectName(QStringLiteral("deliverySectionTitle"));
    QFont font = theme.font(TextRole::titleMedium);
    font.setBold(true);
    titleLabel->setFont(font);
    head->addWidget(iconLabel);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    into->addWidget(frame);
    if (card)
        *card = frame;
    return column;
}

DeliveryModeOption::DeliveryModeOption(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_title(title), m_subtitle(subtitle)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The title is painted from m_title; text() holds it as well for code that asks the button
    // itself, such as accessibility support.
    setText(title);
    setMinimumHeight(64);
    m_anim = deliveryLookAnimation(this, animationMs, &m_t);
    // Clicks and setChecked() both arrive here, so a choice made by code fades like one made by
    // the user. m_t is read when the toggle happens, which lets a quick reversal continue from the
    // look on screen.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { deliveryAnimateTo(m_anim, m_t, on ? 1.0 : 0.0); });
}

int DeliveryModeOption::animationDuration() const
{
    return m_anim->duration();
}

QSize DeliveryModeOption::sizeHint() const
{
    return QSize(200, 64);
}

void DeliveryModeOption::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1.0 + 0.5 * m_t;
    // A stroke is centred on its path, so the box is inset by half the border to keep the whole
    // line inside the widget. Selected, the border is 1.5 and the inset 0.75.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(deliveryMix(scheme.outlineVariant, scheme.primary, m_t), border));
    painter.setBrush(deliveryAlpha(scheme.primary, 0.08 * m_t));
    painter.drawRoundedRect(box, 12, 12);
    const QColor ink = deliveryMix(scheme.onSurfaceVariant, scheme.primary, m_t);
    painter.drawPixmap(12, (height() - 24) / 2, SvgIcon::pixmap(m_icon, ink, 24, devicePixelRatioF()));
    const int textLeft = 12 + 24 + 10;
    // Keeps 22 pixels for the 18 pixel check mark and a gap of 4 as soon as the fade begins, so
    // text never runs under it. At a width of 200 the text spans 46 to 188 unselected, 142 pixels,
    // and 46 to 166 otherwise, 120 pixels.
    const int textRight = width() - 12 - (m_t > 0 ? 22 : 0);
    QFont titleFont = theme.font(TextRole::titleSmall);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(deliveryMix(scheme.onSurface, scheme.primary, m_t));
    const QFontMetrics titleMetrics(titleFont);
    // The title ends at the vertical middle and the subtitle starts one pixel below it, so the
    // pair stays centred around that line for any height. Both are elided to the same width.
    painter.drawText(QRect(textLeft, height() / 2 - titleMetrics.height(), textRight - textLeft, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignBottom, titleMetrics.elidedText(m_title, Qt::ElideRight, textRight - textLeft));
    const QFont subFont = theme.font(TextRole::bodySmall);
    painter.setFont(subFont);
    painter.setPen(scheme.onSurfaceVariant);
    const QFontMetrics subMetrics(subFont);
    painter.drawText(QRect(textLeft, height() / 2 + 1, textRight - textLeft, subMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     subMetrics.elidedText(m_subtitle, Qt::ElideRight, textRight - textLeft));
    if (m_t > 0) {
        // Opacity applies to everything painted after it, so the check mark has to stay the last
        // thing drawn.
        painter.setOpacity(m_t);
        painter.drawPixmap(width() - 12 - 18, (height() - 18) / 2,
                           SvgIcon::pixmap(QStringLiteral("check_circle"), scheme.primary, 18, devicePixelRatioF()));
    }
}

DeliveryOverrideChip::DeliveryOverrideChip(const QString &label, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setCheckable(true);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    // Chips in one row share the spare width, while the height stays at the 36 of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_anim = deliveryLookAnimation(this, animationMs, &m_t);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { deliveryAnimateTo(m_anim, m_t, on ? 1.0 : 0.0); });
}

int DeliveryOverrideChip::animationDuration() const
{
    return m_anim->duration();
}

QSize DeliveryOverrideChip::sizeHint() const
{
    // Leaves 12 pixels on each side of the label.
    return QSize(fontMetrics().horizontalAdvance(text()) + 24, 36);
}

void DeliveryOverrideChip::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1.0 + 0.5 * m_t;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(deliveryMix(scheme.outlineVariant, m_color, m_t), border));
    painter.setBrush(deliveryAlpha(m_color, 0.12 * m_t));
    painter.drawRoundedRect(box, 10, 10);
    QFont font = AppTheme::current().font(TextRole::labelLarge);
    // The weight is switched at the halfway point of the fade, while the colours around it change
    // gradually.
    font.setBold(m_t >= 0.5);
    painter.setFont(font);
    painter.setPen(deliveryMix(scheme.onSurfaceVariant, m_color, m_t));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

DeliveryCodToggle::DeliveryCodToggle(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("deliveryCodToggle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_icon = plainLabel(this);
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("deliveryCodTitle"));
    QFont font = AppTheme::current().font(TextRole::titleSmall);
    font.setBold(true);
    m_title->setFont(font);
    m_subtitle = plainLabel(this);
    m_subtitle->setObjectName(QStringLiteral("deliveryCodText"));
    m_subtitle->setFont(AppTheme::current().font(TextRole::bodySmall));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("deliveryCodSwitch"));
    m_switch->setProperty("switch", true);
    row->addWidget(m_switch);
    m_anim = deliveryLookAnimation(this, animationMs, &m_t);
    // The handler uses m_anim and, through restyle(), the icon and both labels, so it is connected
    // only after all of them exist. It emits `changed` last, when the card already shows the new
    // state.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        deliveryAnimateTo(m_anim, m_t, on ? 1.0 : 0.0);
        restyle();
        Q_EMIT changed(on);
    });
    // The card starts on, and m_t starts at 1 to match, so this first check shows no fade. It does
    // run the handler above, but nobody can be connected to `changed` during construction.
    m_switch->setChecked(true);
    restyle();
}

int DeliveryCodToggle::animationDuration() const
{
    return m_anim->duration();
}

// Sets the state from code without emitting `changed`, so loading a stored value is not mistaken
// for a user's edit. An equal value returns early and leaves a running fade alone.
void DeliveryCodToggle::setValue(bool on)
{
    if (m_switch->isChecked() == on)
        return;
    // Blocking the switch also silences the handler from the constructor, so the animation and
    // restyle() have to be run here by hand.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
    deliveryAnimateTo(m_anim, m_t, on ? 1.0 : 0.0);
    restyle();
}

// Reads the switch, so it must run after the check state has changed. Texts, icon and title colour
// flip at once here; only the border and background fade, in paintEvent.
void DeliveryCodToggle::restyle()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool on = m_switch->isChecked();
    m_title->setText(on ? QStringLiteral("COD Enabled") : QStringLiteral("COD Disabled"));
    m_subtitle->setText(on ? QStringLiteral("Customers can pay on delivery") : QStringLiteral("Prepaid payments only"));
    const QColor ink = on ? kDeliveryCodGreen : scheme.onSurfaceVariant;
    m_icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_local_shipping"), ink, 24));
    // palette() gives a copy to edit, which takes effect only when set back. WindowText is the
    // role a label draws its text with.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_title->setPalette(palette);
    QPalette muted = m_subtitle->palette();
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_subtitle->setPalette(muted);
}

void DeliveryCodToggle::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(deliveryMix(scheme.outlineVariant, deliveryAlpha(kDeliveryCodGreen, 0.5), m_t), 1));
    // The blend covers alpha as well: from an opaque surface colour to green at 0.1, the halfway
    // fill has an alpha of 0.55, so what lies behind the card shows through more as it turns on.
    painter.setBrush(deliveryMix(scheme.surfaceContainerHigh, deliveryAlpha(kDeliveryGreen, 0.1), m_t));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Any type other than "commune" and "district", an empty one included, counts as a province.
// deliveryRuleChips() and the tile compare against the returned word to recognise a province, so
// changing that text means changing those comparisons too.
QString deliveryRuleBadge(const AreaRule &rule)
{
    if (rule.areaType == u"commune")
        return QStringLiteral("Commune");
    if (rule.areaType == u"district")
        return QStringLiteral("District");
    return QStringLiteral("Province");
}

// Uses the same fallback as deliveryRuleBadge(), so that badge and colour agree for an unknown
// type.
QColor deliveryRuleColor(const AreaRule &rule)
{
    if (rule.areaType == u"commune")
        return QColor(0x9C, 0x27, 0xB0);
    if (rule.areaType == u"district")
        return QColor(0x21, 0x96, 0xF3);
    return QColor(0x4C, 0xAF, 0x50);
}

// The append order is the order on the tile: fee, distance, COD, days. The fee is always there and
// the others only when they have something to say, so the list holds one to four chips.
QList<DeliveryRuleChip> deliveryRuleChips(const AreaRule &rule)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QList<DeliveryRuleChip> chips;
    chips.append({QStringLiteral("delivery_money"), fmt::usd(money::centsFromDollars(rule.fee)), scheme.primary});
    if (deliveryRuleBadge(rule) == u"Province") {
        const std::optional<KhProvinceItem> province = findProvinceById(rule.areaId);
        // The distance needs a province found by its id and at least 1 km away; an unknown id or a
        // smaller distance just leaves the chip out.
        if (province && province->distanceKm >= 1)
            chips.append({QStringLiteral("delivery_route"), QString::number(province->distanceKm) + QStringLiteral(" km"),
                          scheme.secondary});
    }
    // This tests whether the rule has an override, not whether COD is on. Without one there is no
    // chip; an override of false still gives "COD OFF".
    if (rule.codEnabled)
        chips.append(*rule.codEnabled ? DeliveryRuleChip{QStringLiteral("check"), QStringLiteral("COD ON"), kDeliveryGreen}
                                      : DeliveryRuleChip{QStringLiteral("cancel"), QStringLiteral("COD OFF"), scheme.error});
    // The days are free text, so only an exact "1", spaces around it ignored, takes the singular:
    // "1" gives "1 day" and "1-2" gives "1-2 days".
    if (rule.estimatedDays && !rule.estimatedDays->isEmpty())
        chips.append({QStringLiteral("schedule"),
                      *rule.estimatedDays + (rule.estimatedDays->trimmed() == u"1" ? QStringLiteral(" day") : QStringLiteral(" days")),
                      scheme.onSurfaceVariant});
    return chips;
}

DeliveryRuleTile::DeliveryRuleTile(const AreaRule &rule, std::function<void()> onEdit, std::function<void()> onRemove,
                                   QWidget *parent)
    : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    setObjectName(QStringLiteral("deliveryRuleTile"));
    // Lets code that holds only the widget tell which area the tile stands for.
    setProperty("areaId", rule.areaId);
    // Limited to the tile by its object name, since the labels inside are QFrames as well and
    // would otherwise get this border.
    setStyleSheet(QStringLiteral("QFrame#deliveryRuleTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
    const QColor color = deliveryRuleColor(rule);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(10);
    auto *lead = plainLabel(this);
    lead->setObjectName(QStringLiteral("deliveryRuleLead"));
    lead->setFixedSize(36, 36);
    lead->setAlignment(Qt::AlignCenter);
    const bool province = deliveryRuleBadge(rule) == u"Province";
    // A pixmap does not reveal which icon it came from, so the name is kept as a property beside
    // it.
    lead->setProperty("icon", province ? QStringLiteral("delivery_city") : QStringLiteral("location_on"));
    lead->setPixmap(SvgIcon::pixmap(province ? QStringLiteral("delivery_city") : QStringLiteral("location_on"), color, 20));
    // Tints the square with the type's colour at 12 percent; a commune gives
    // rgba(156,39,176,0.12).
    lead->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.12); border-radius: 10px; border: none; }")
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    row->addWidget(lead, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *badge = plainLabel(deliveryRuleBadge(rule), this);
    badge->setObjectName(QStringLiteral("deliveryRuleBadge"));
    badge->setFont(theme.font(TextRole::labelSmall));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.12); border-radius: 6px;"
                                        " padding: 1px 6px; border: none; }")
                             .arg(color.name())
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
    titleRow->addWidget(badge);
    auto *name = new ElidedLabel(this);
    name->setObjectName(QStringLiteral("deliveryRuleName"));
    // Shows the area name literally, even if it contains characters that look like markup.
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = theme.font(TextRole::titleSmall);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setFullText(rule.areaName);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    titleRow->addWidget(name, 1);
    texts->addLayout(titleRow);
    auto *chipsHost = new QWidget(this);
    chipsHost->setObjectName(QStringLiteral("deliveryRuleChips"));
    auto *flow = new FlowLayout(chipsHost, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const DeliveryRuleChip &chip : deliveryRuleChips(rule)) {
        auto *label = plainLabel(chipsHost);
        label->setObjectName(QStringLiteral("deliveryInfoChip"));
        // The label's own text becomes HTML below, so the plain wording is kept here for code that
        // reads the chip.
        label->setProperty("chipText", chip.text);
        label->setTextFormat(Qt::RichText);
        // The text is escaped because the label parses it as HTML; a "<" in the days would
        // otherwise start a tag. Both values are filled in by one arg() call, so a "%1" inside the
        // chip's text is not replaced.
        label->setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(chip.color.name(), chip.text.toHtmlEscaped()));
        label->setFont(theme.font(TextRole::labelMedium));
        // The left padding of 22 is the icon's offset of 6, its width of 12 and a gap of 4.
        label->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.10); border-radius: 8px; padding: 2px 8px 2px 22px;"
                                            " border: none; }")
                                 .arg(chip.color.red())
                                 .arg(chip.color.green())
                                 .arg(chip.color.blue()));
        // The chip's icon, in its colour, in the room its padding keeps at the left.
        auto *icon = plainLabel(label);
        icon->setObjectName(QStringLiteral("deliveryInfoChipIcon"));
        icon->setPixmap(SvgIcon::pixmap(chip.icon, chip.color, 12));
        // The chip's style sheet also reaches this label, its child; without the reset the icon
        // would get a second tint and be pushed out of its 12 pixels by the padding.
        icon->setStyleSheet(QStringLiteral("QLabel { background: transparent; padding: 0; }"));
        icon->setFixedSize(12, 12);
        // No layout manages the icon inside the chip, so its size and place are set by hand.
        icon->move(6, 5);
        icon->raise();
        flow->addWidget(label);
    }
    texts->addWidget(chipsHost);
    row->addLayout(texts, 1);

    auto *edit = new QToolButton(this);
    edit->setObjectName(QStringLiteral("deliveryRuleEdit"));
    edit->setAutoRaise(true);
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setIcon(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurfaceVariant, 18));
    connect(edit, &QToolButton::clicked, this, [onEdit] {
        // Calling an empty std::function throws, so a tile built without a callback ignores the
        // click. The lambda owns its copy of the callback; the remove button works the same way.
        if (onEdit)
            onEdit();
    });
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("deliveryRuleDelete"));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18));
    connect(remove, &QToolButton::clicked, this, [onRemove] {
        if (onRemove)
            onRemove();
    });
    row->addWidget(edit, 0, Qt::AlignTop);
    row->addWidget(remove, 0, Qt::AlignTop);
}

} // namespace zv
