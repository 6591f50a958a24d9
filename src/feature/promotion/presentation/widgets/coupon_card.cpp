/*
 * Shows one coupon as a ticket-like card and turns presses on it into the callbacks it was given.
 * The constructor lays out empty parts and connects the buttons once; setCoupon then fills in
 * texts, colours, visibility and enabled states, and can be called again to bind the same card to
 * another coupon. The badge, status chip, code box and usage line are local widgets that paint
 * themselves from what setCoupon hands them. The coupon, its actions and the reference time are
 * kept, so a language change can simply run setCoupon again. The card's own frame comes from a
 * shared pixmap cache, and the badge, chip and code box get their backgrounds as ready pixmaps
 * too.
 */
#include "feature/promotion/presentation/widgets/coupon_card.h"

#include "core/utils/display_format.h"
#include "core/utils/money.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_card_paint.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QBrush>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Fixed colours that do not follow the theme: amber marks a usage warning, green the active status
// and resume, orange the inactive status and pause, red delete.
const QColor kCouponCardAmber(0xFFFBA205);
const QColor kCouponCardGreen(0xFF388E3C);
const QColor kCouponCardOrange(0xFFF57C00);
const QColor kCouponCardRed(0xFFE53935);

// Takes the colour by value, so a theme colour passed in keeps its own alpha.
QColor couponCardAlpha(QColor colour, double fraction)
{
    colour.setAlphaF(float(fraction));
    return colour;
}

// Both text roles: a label inside a scroll area's viewport inherits its Base background and
// so draws in Text.
void couponCardTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Changes a copy of the widget's current font, so the family and other traits stay as they were.
void couponCardPixelFont(QWidget *widget, int pixels, bool bold)
{
    QFont f = widget->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    widget->setFont(f);
}

// A rounded box with a text, and a dot before it when asked; its colours follow the coupon.
class CouponCardPill final : public QWidget {
public:
    CouponCardPill(bool dot, QWidget *parent) : QWidget(parent), m_dot(dot)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Lets presses fall through to the card, so a tap on the badge or the status chip counts
        // as a tap on the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Sets everything the pill shows in one go. `bold` also picks the size: 13 pixels for the
    // discount badge, 11 for the status chip. Text and ink are mirrored as properties because the
    // text is painted, with no label to read it from.
    void setLook(const QString &text, const QColor &fill, const QColor &border, const QColor &ink, bool bold)
    {
        m_fill = fill;
        m_border = border;
        m_ink = ink;
        couponCardPixelFont(this, bold ? 13 : 11, bold);
        setProperty("text", text);
        setProperty("ink", ink);
        m_text = text;
        // Has to follow the font and m_text, as sizeHint measures the text with both. The size is
        // fixed again on each call, so the pill grows or shrinks with its text.
        setFixedSize(sizeHint());
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // 16 covers the space on both sides and 10 the dot with its gap: a 60 wide text needs 76,
        // or 86 with a dot.
        return {fm.horizontalAdvance(m_text) + 16 + (m_dot ? 10 : 0), fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Half the height as radius gives the dotted chip fully round ends; the plain badge has
        // corners of 6.
        p.drawPixmap(0, 0, promotionBoxPixmap(size(), devicePixelRatioF(), m_fill, m_border, m_dot ? height() / 2.0 : 6));
        int x = 8;
        if (m_dot) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_ink);
            // The dot spans x 8 to 14 and the text starts at 18, which is the 10 that sizeHint
            // adds.
            p.drawEllipse(QPointF(x + 3, height() / 2.0), 3, 3);
            x += 10;
        }
        p.setPen(m_ink);
        // Keeps 6 free on the right where sizeHint counted 8, so the text has 2 pixels to spare
        // and is not clipped by rounding.
        p.drawText(QRect(x, 0, width() - x - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    bool m_dot;
    QString m_text;
    QColor m_fill, m_border, m_ink;
};

class CouponCardDashes final : public QWidget {
public:
    explicit CouponCardDashes(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("couponDashedDivider"));
        setFixedHeight(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor ink = couponCardAlpha(AppTheme::current().scheme().outlineVariant, 0.5);
        // Computed from the current width on each paint, so the dashes stretch with the card
        // instead of being cut off.
        for (const QRectF &dash : CouponCard::dashRects(width()))
            p.fillRect(dash, ink);
    }
};

// The thin solid line above the actions. Painted, not filled as a background: an opaque child
// would cut the card's paint area into a region, and copying its frame into a region is slow.
class CouponCardRule final : public QWidget {
public:
    explicit CouponCardRule(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::current().scheme().outlineVariant);
    }
};

// The box around the code with its ticket icon; only its chip copies, a press elsewhere is a
// press on the card.
class CouponCardCodeBox final : public QWidget {
public:
    // Shared by the painting below and the layout margin set in the CouponCard constructor;
    // changing them moves the icon and the code together.
    static constexpr int iconLeft = 10;
    static constexpr int iconSize = 16;

    explicit CouponCardCodeBox(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("couponCodeBox")); }
    void setAccent(const QColor &accent)
    {
        m_accent = accent;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        p.drawPixmap(0, 0, promotionBoxPixmap(size(), dpr, couponCardAlpha(m_accent, 0.05), couponCardAlpha(m_accent, 0.25), 8));
        p.drawPixmap(iconLeft, (height() - iconSize) / 2, SvgIcon::pixmap(QStringLiteral("confirmation_number"), m_accent, iconSize, dpr));
    }

private:
    QColor m_accent;
};

// The chip that copies the code: white on the accent.
class CouponCardCopyChip final : public QPushButton {
public:
    explicit CouponCardCopyChip(QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("couponCopyChip"));
        setCursor(Qt::PointingHandCursor);
        applyTexts(this, [this] {
            setText(t("promotion.coupon.card.copy"));
            // sizeHint depends on the text, so the layout has to be told when a translation
            // changes its length.
            updateGeometry();
        });
        couponCardPixelFont(this, 11, false);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setAccent(const QColor &accent)
    {
        m_accent = accent;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Padding 8, icon 14, gap 4, the text, padding 8: a 30 wide text makes a chip of 64. The
        // height follows the taller of text and icon.
        return {8 + 14 + 4 + fm.horizontalAdvance(text()) + 8, std::max(fm.height(), 14) + 6};
    }
    // Stops the layout from squeezing the chip below its full text when the row gets narrow.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        // Only the pressed state darkens the fill; the shape stays the same.
        p.drawPixmap(0, 0, promotionBoxPixmap(size(), dpr, isDown() ? m_accent.darker(115) : m_accent, Qt::transparent, 6));
        p.drawPixmap(8, (height() - 14) / 2, SvgIcon::pixmap(QStringLiteral("content_copy"), Qt::white, 14, dpr));
        p.setPen(Qt::white);
        // 26 is the padding, icon and gap of sizeHint added up. For the 64 wide chip the text gets
        // 34, a little more than the 30 it needs.
        p.drawText(QRect(26, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QColor m_accent;
};

// The usage line with its percentage and bar, or the unlimited line.
class CouponCardUsage final : public QWidget {
public:
    explicit CouponCardUsage(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("couponUsage"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the 18 high text line, a gap of 4 and the 6 high bar. An unlimited coupon keeps
        // this height though it has no bar, so the cards do not differ because of it.
        setFixedHeight(30);
    }
    // Prepares what paintEvent draws. The translated text is stored here, so a new language shows
    // only after another call, which setCoupon makes. A warning replaces the accent with amber for
    // both the percentage and the bar.
    void setUsage(const CouponUsage &usage, const QColor &accent)
    {
        m_usage = usage;
        m_ink = usage.warning ? kCouponCardAmber : accent;
        const QString text = usage.limited ? t("promotion.coupon.card.usage", {{"used", QString::number(usage.used)},
                                                                               {"limit", QString::number(usage.limit)}})
                                           : t("promotion.coupon.card.unlimited");
        setProperty("text", text);
        setProperty("limited", usage.limited);
        // Unlimited coupons get an empty text here and a zero fraction below, so values of an
        // earlier coupon do not linger on a reused card.
        setProperty("percentText", usage.limited ? QString::number(usage.percent) + u'%' : QString());
        setProperty("ink", m_ink);
        setProperty("barFraction", usage.limited ? usage.percent / 100.0 : 0.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int line = 18;
        p.drawPixmap(0, (line - 14) / 2,
                     SvgIcon::pixmap(m_usage.limited ? QStringLiteral("people") : QStringLiteral("all_inclusive"),
                                     s.onSurfaceVariant, 14, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(s.onSurfaceVariant);
        // The text starts right of the icon and stops 50 short of the edge, where the percentage
        // goes: at width 300 it has x 20 to 250 and the percentage 250 to 300.
        p.drawText(QRect(20, 0, width() - 70, line), Qt::AlignVCenter | Qt::AlignLeft, property("text").toString());
        // Without a limit there is no share to show, so the percentage and the bar are left out.
        if (!m_usage.limited)
            return;
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_ink);
        p.drawText(QRect(width() - 50, 0, 50, line), Qt::AlignVCenter | Qt::AlignRight, property("percentText").toString());
        const QRectF track(0, line + 4, width(), 6);
        p.setPen(Qt::NoPen);
        p.setBrush(s.surfaceContainerHighest);
        p.drawRoundedRect(track, 3, 3);
        QRectF filled = track;
        // 40 percent of a 300 wide track fills 120. Nothing is clamped here, so the percentage
        // needs to be within 0 to 100 for the fill to stay in the track.
        filled.setWidth(track.width() * m_usage.percent / 100.0);
        p.setBrush(m_ink);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    CouponUsage m_usage;
    QColor m_ink;
};

QLabel *couponCardIcon(const QString &name, const QColor &ink, QWidget *parent)
{
    auto *icon = plainLabel(parent);
    icon->setPixmap(SvgIcon::pixmap(name, ink, 14));
    icon->setFixedSize(14, 14);
    return icon;
}

} // namespace

// Creates the parts in the order they appear and leaves them without coupon data; the card needs a
// setCoupon call before it shows anything useful.
CouponCard::CouponCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("couponCard"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &s = AppTheme::current().scheme();

    auto *column = new QVBoxLayout(this);
    // The wider left margin keeps the content clear of the 6 pixel accent stripe that paintEvent
    // draws there.
    column->setContentsMargins(18, 10, 12, 4);
    column->setSpacing(5);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_badge = new CouponCardPill(false, this);
    m_badge->setObjectName(QStringLiteral("couponDiscountBadge"));
    m_status = new CouponCardPill(true, this);
    m_status->setObjectName(QStringLiteral("couponStatusChip"));
    header->addWidget(m_badge);
    header->addStretch();
    header->addWidget(m_status);
    column->addLayout(header);

    m_name = plainLabel(this);
    m_name->setObjectName(QStringLiteral("couponName"));
    couponCardPixelFont(m_name, 14, true);
    // An explicit minimum replaces the one the label derives from its text. Without it a long name
    // would hold the card wide and elideName would have nothing to shorten. 40 is also the floor
    // used there.
    m_name->setMinimumWidth(40);
    column->addWidget(m_name);
    m_minOrder = plainLabel(this);
    m_minOrder->setObjectName(QStringLiteral("couponMinOrder"));
    couponCardPixelFont(m_minOrder, 12, false);
    couponCardTextColour(m_minOrder, s.onSurfaceVariant);
    column->addWidget(m_minOrder);

    column->addWidget(new CouponCardDashes(this));
    auto *codeBox = new CouponCardCodeBox(this);
    m_codeBox = codeBox;
    auto *codeRow = new QHBoxLayout(codeBox);
    // The box paints its ticket icon in the room left of the code.
    codeRow->setContentsMargins(CouponCardCodeBox::iconLeft + CouponCardCodeBox::iconSize + 8, 4, 4, 4);
    codeRow->setSpacing(8);
    m_code = plainLabel(codeBox);
    m_code->setObjectName(QStringLiteral("couponCode"));
    QFont mono(QStringLiteral("monospace"));
    // Lets Qt fall back to another fixed-width font where no family has the name asked for.
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    mono.setPixelSize(14);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_code->setFont(mono);
    codeRow->addWidget(m_code, 1);
    m_copy = new CouponCardCopyChip(codeBox);
    codeRow->addWidget(m_copy);
    // The chip is a button and takes its own presses, so copying does not also trigger the card's
    // tap action.
    connect(m_copy, &QPushButton::clicked, this, [this] { copyCode(); });
    column->addWidget(codeBox);
    column->addWidget(new CouponCardDashes(this));

    auto *validityRow = new QHBoxLayout;
    validityRow->setSpacing(6);
    validityRow->addWidget(couponCardIcon(QStringLiteral("home_calendar_week"), s.onSurfaceVariant, this));
    m_validity = plainLabel(this);
    m_validity->setObjectName(QStringLiteral("couponValidity"));
    couponCardPixelFont(m_validity, 12, false);
    couponCardTextColour(m_validity, s.onSurfaceVariant);
    validityRow->addWidget(m_validity, 1);
    column->addLayout(validityRow);
    m_usage = new CouponCardUsage(this);
    column->addWidget(m_usage);
    // Absorbs spare height above the rule, which keeps the actions at the bottom edge even when
    // the minimum order line is hidden.
    column->addStretch(1);

    column->addWidget(new CouponCardRule(this));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(2);
    m_edit = new PromotionActionButton(QStringLiteral("couponEdit"), QStringLiteral("edit"), "common.edit", s.primary, this);
    // Pause and resume are both created here; setCoupon shows the one that fits the status.
    m_pause = new PromotionActionButton(QStringLiteral("couponPause"), QStringLiteral("pause"), "promotion.coupon.actions.pause",
                               kCouponCardOrange, this);
    m_resume = new PromotionActionButton(QStringLiteral("couponResume"), QStringLiteral("play"), "promotion.coupon.actions.resume",
                                kCouponCardGreen, this);
    m_delete = new PromotionActionButton(QStringLiteral("couponDelete"), QStringLiteral("delete"), "common.delete", kCouponCardRed, this);
    actions->addWidget(m_edit);
    actions->addWidget(m_pause);
    actions->addWidget(m_resume);
    actions->addStretch();
    actions->addWidget(m_delete);
    column->addLayout(actions);
    // Builds a click handler from a pointer to a member of CouponCardActions. The callback is
    // looked up at the click, not now, so these connections stay right when setCoupon swaps the
    // actions.
    const auto run = [this](std::function<void()> CouponCardActions::*which) {
        return [this, which] {
            // A copy: the action may bind this card to another coupon.
            const std::function<void()> action = m_actions.*which;
            // Calling an empty std::function would throw, so an unset action does nothing.
            if (action)
                action();
        };
    };
    connect(m_edit, &QPushButton::clicked, this, run(&CouponCardActions::onEdit));
    connect(m_pause, &QPushButton::clicked, this, run(&CouponCardActions::onPause));
    connect(m_resume, &QPushButton::clicked, this, run(&CouponCardActions::onResume));
    connect(m_delete, &QPushButton::clicked, this, run(&CouponCardActions::onDelete));
    // The coupon's texts in a new interface language.
    onLanguageChange(this, [this] { setCoupon(m_coupon, m_actions, m_now); });
}

// Splits the width into 60 segments and keeps the even ones, giving 30 dashes with gaps as long as
// themselves. At width 300 a segment is 5 wide and dashes start at 0, 10, 20 and so on up to 290,
// so the line ends in a gap.
QList<QRectF> CouponCard::dashRects(double width)
{
    QList<QRectF> out;
    const double segment = width / 60.0;
    for (int i = 0; i < 60; i += 2)
        out.append(QRectF(i * segment, 0, segment, 1));
    return out;
}

// Binds the card to a coupon; safe to repeat with the card's own members, as a language change
// does, because `actions` arrives as a copy and is not the member being overwritten.
void CouponCard::setCoupon(const Coupon &coupon, CouponCardActions actions, const QDateTime &now)
{
    // Stored as given, even when invalid. An invalid time means the clock is read on each call, so
    // a later language change can turn a scheduled coupon active; a valid one fixes the result.
    m_now = now;
    // Must compare before m_coupon is overwritten. The accent is still invalid on the first call,
    // which forces the colours to be set even if the discount type equals the default one.
    const bool recolour = coupon.discountType != m_coupon.discountType || !m_accent.isValid();
    m_coupon = coupon;
    m_actions = std::move(actions);
    m_accent = couponAccent(coupon);
    const bool active = coupon.status == CouponStatus::active;
    // An active coupon whose start lies ahead cannot be used yet: it is scheduled, not active.
    const bool scheduled = active && coupon.startAt && *coupon.startAt > (now.isValid() ? now : QDateTime::currentDateTime());
    // The static casts here and below rely on the constructor having created these members as
    // exactly these local classes; change both places together.
    static_cast<CouponCardPill *>(m_badge)->setLook(couponDiscountBadge(coupon), couponCardAlpha(m_accent, 0.10),
                                                    couponCardAlpha(m_accent, 0.40), m_accent, true);
    // Scheduled is tested first because such a coupon is active as well. A coupon with active
    // status that starts tomorrow gets the blue chip, one already running the green, and any other
    // status the orange.
    const QColor tint = scheduled ? QColor(0xFF1976D2) : active ? QColor(0xFF4CAF50) : QColor(0xFFFF9800);
    const QColor ink = scheduled ? QColor(0xFF1565C0) : active ? kCouponCardGreen : kCouponCardOrange;
    static_cast<CouponCardPill *>(m_status)->setLook(
        t(scheduled ? "promotion.coupon.card.scheduled" : active ? "common.status.active" : "common.status.inactive"),
        couponCardAlpha(tint, 0.12), couponCardAlpha(tint, 0.40), ink, false);
    m_status->setProperty("scheduled", scheduled);
    elideName();
    // A coupon without a minimum hides the line. Its old text may remain, but it is replaced
    // before the line is shown again.
    m_minOrder->setVisible(coupon.minOrderTotal.has_value());
    if (coupon.minOrderTotal)
        m_minOrder->setText(t("promotion.coupon.card.min_order", {{"amount", fmt::usd(money::centsFromDollars(*coupon.minOrderTotal))}}));
    m_code->setText(coupon.code);
    // The code box, code and chip depend on the accent alone, so they are left untouched while the
    // discount type stays the same. The badge, status and usage parts carry other data and are set
    // on each call.
    if (recolour) {
        static_cast<CouponCardCodeBox *>(m_codeBox)->setAccent(m_accent);
        couponCardTextColour(m_code, m_accent);
        static_cast<CouponCardCopyChip *>(m_copy)->setAccent(m_accent);
    }
    m_validity->setText(couponValidityText(coupon));
    static_cast<CouponCardUsage *>(m_usage)->setUsage(couponUsage(coupon), m_accent);
    // Goes by the status, not by the start time: a scheduled coupon offers pause, just like a
    // running one.
    m_pause->setVisible(active);
    m_resume->setVisible(!active);
    // A callback left empty greys out its button, so callers switch actions off by not setting
    // them.
    m_edit->setEnabled(bool(m_actions.onEdit));
    m_pause->setEnabled(bool(m_actions.onPause));
    m_resume->setEnabled(bool(m_actions.onResume));
    m_delete->setEnabled(bool(m_actions.onDelete));
    setCursor(m_actions.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints the card itself, whose frame carries the accent.
    update();
}

// Shortens from the coupon's full name, never from the label's text, so a card that grows wider
// gets its letters back. The floor of 40 covers a label that has no real width yet, and the
// tooltip keeps the whole name.
void CouponCard::elideName()
{
    m_name->setText(m_name->fontMetrics().elidedText(m_coupon.name, Qt::ElideRight, std::max(40, m_name->width())));
    m_name->setToolTip(plainToolTip(m_coupon.name));
}

void CouponCard::copyCode()
{
    // Taken from the coupon, not from the label that displays it.
    QGuiApplication::clipboard()->setText(m_coupon.code);
    AppMessage::success(this, t("promotion.coupon.card.code_copied"));
}

void CouponCard::paintEvent(QPaintEvent *)
{
    // The cards of a list share a size, so the frame of each accent is drawn once.
    const ColorScheme &s = AppTheme::current().scheme();
    const QColor surface = s.surface, edge = couponCardAlpha(s.outlineVariant, 0.5), accent = m_accent;
    // The key holds each colour the frame uses, as eight hex digits, so another theme or accent
    // gets its own pixmap. A new colour in the drawing below must go into the key too, or cards
    // would share a wrong frame. Size and pixel ratio are passed separately.
    const QString key = QStringLiteral("zv-coupon-frame:%1:%2:%3")
                            .arg(surface.rgba(), 8, 16)
                            .arg(edge.rgba(), 8, 16)
                            .arg(accent.rgba(), 8, 16);
    const QPixmap frame = promotionCachedShape(key, size(), devicePixelRatioF(), [&](QPainter &p, const QRectF &area) {
        QPainterPath shape;
        // The half pixel inset puts the centre of the 1 pixel outline in the middle of the
        // outermost pixels, so it is sharp and stays inside the pixmap.
        shape.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, surface);
        // The clip rounds the stripe's corners and must be gone before the outline is drawn, as it
        // would cut away the outer half of that line.
        p.save();
        p.setClipPath(shape);
        // The stripe fades from the full accent at the top to half its opacity at the bottom.
        QLinearGradient stripe(0, 0, 0, area.height());
        stripe.setColorAt(0, accent);
        stripe.setColorAt(1, couponCardAlpha(accent, 0.5));
        p.fillRect(QRectF(0, 0, 6, area.height()), stripe);
        p.restore();
        // Drawn last so that the edge runs over the stripe as well as the surface.
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    });
    QPainter p(this);
    p.drawPixmap(0, 0, frame);
}

// Only a left press starts a tap. Other buttons are left unaccepted and pass on to the parent
// widget.
void CouponCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
}

void CouponCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be inside the card, so a press can be called off by dragging away
    // before letting go.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_actions.onTap) {
        // Copied before the call for the same reason as with the buttons: the action may call
        // setCoupon, which would replace the function while it runs.
        const std::function<void()> action = m_actions.onTap;
        action();
    }
}

void CouponCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A new card width changes how much of the name fits, so it is shortened afresh.
    elideName();
}

} // namespace zv
