#include "feature/promotion/presentation/widgets/coupon_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/svg_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

const QColor kCouponCardAmber(0xFFFBA205);
const QColor kCouponCardGreen(0xFF388E3C);
const QColor kCouponCardOrange(0xFFF57C00);
const QColor kCouponCardRed(0xFFE53935);

QColor couponCardAlpha(QColor colour, double fraction)
{
    colour.setAlphaF(float(fraction));
    return colour;
}

// A rounded box with a text, and a dot before it when asked; its colours follow the coupon.
class CouponCardPill final : public QWidget {
public:
    CouponCardPill(bool dot, QWidget *parent) : QWidget(parent), m_dot(dot)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLook(const QString &text, const QColor &fill, const QColor &border, const QColor &ink, bool bold)
    {
        m_fill = fill;
        m_border = border;
        m_ink = ink;
        QFont f = font();
        f.setBold(bold);
        f.setPixelSize(bold ? 13 : 11);
        setFont(f);
        setProperty("text", text);
        setProperty("ink", ink);
        m_text = text;
        setFixedSize(sizeHint());
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(m_text) + 16 + (m_dot ? 10 : 0), fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_border, 1));
        p.setBrush(m_fill);
        const double radius = m_dot ? box.height() / 2 : 6;
        p.drawRoundedRect(box, radius, radius);
        int x = 8;
        if (m_dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_ink);
            p.drawEllipse(QPointF(x + 3, height() / 2.0), 3, 3);
            x += 10;
        }
        p.setPen(m_ink);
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
        for (const QRectF &dash : CouponCard::dashRects(width()))
            p.fillRect(dash, ink);
    }
};

// The box around the code; only its chip copies, a press elsewhere is a press on the card.
class CouponCardCodeBox final : public QWidget {
public:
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
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(couponCardAlpha(m_accent, 0.25), 1));
        p.setBrush(couponCardAlpha(m_accent, 0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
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
        setFixedHeight(30);
    }
    void setUsage(const CouponUsage &usage, const QColor &accent)
    {
        m_usage = usage;
        m_ink = usage.warning ? kCouponCardAmber : accent;
        const QString text = usage.limited ? t("promotion.coupon.card.usage", {{"used", QString::number(usage.used)},
                                                                               {"limit", QString::number(usage.limit)}})
                                           : t("promotion.coupon.card.unlimited");
        setProperty("text", text);
        setProperty("limited", usage.limited);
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
        p.drawText(QRect(20, 0, width() - 70, line), Qt::AlignVCenter | Qt::AlignLeft, property("text").toString());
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
        filled.setWidth(track.width() * m_usage.percent / 100.0);
        p.setBrush(m_ink);
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    CouponUsage m_usage;
    QColor m_ink;
};

QPushButton *couponCardButton(const QString &name, const QString &icon, const QString &label, const QColor &ink, QWidget *parent)
{
    auto *button = new QPushButton(SvgIcon::icon(icon, ink, 16), label, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px;"
                                         " font-size: 12px; }"
                                         " QPushButton:hover { background: %2; border-radius: 6px; }"
                                         " QPushButton:disabled { color: %3; }")
                              .arg(ink.name(), couponCardAlpha(ink, 0.08).name(QColor::HexArgb),
                                   couponCardAlpha(ink, 0.38).name(QColor::HexArgb)));
    return button;
}

QLabel *couponCardIcon(const QString &name, const QColor &ink, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(SvgIcon::pixmap(name, ink, 14));
    icon->setFixedSize(14, 14);
    return icon;
}

} // namespace

CouponCard::CouponCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("couponCard"));
    setCursor(Qt::PointingHandCursor);
    const ColorScheme &s = AppTheme::current().scheme();
    const QString muted = QStringLiteral("color: %1; font-size: 12px;").arg(s.onSurfaceVariant.name());

    auto *column = new QVBoxLayout(this);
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

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("couponName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    m_name->setMinimumWidth(40);
    column->addWidget(m_name);
    m_minOrder = new QLabel(this);
    m_minOrder->setObjectName(QStringLiteral("couponMinOrder"));
    m_minOrder->setStyleSheet(muted);
    column->addWidget(m_minOrder);

    column->addWidget(new CouponCardDashes(this));
    auto *codeBox = new CouponCardCodeBox(this);
    m_codeBox = codeBox;
    auto *codeRow = new QHBoxLayout(codeBox);
    codeRow->setContentsMargins(10, 4, 4, 4);
    codeRow->setSpacing(8);
    auto *ticket = new QLabel(codeBox);
    ticket->setObjectName(QStringLiteral("couponTicketIcon"));
    ticket->setFixedSize(16, 16);
    codeRow->addWidget(ticket);
    m_code = new QLabel(codeBox);
    m_code->setObjectName(QStringLiteral("couponCode"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    mono.setPixelSize(14);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_code->setFont(mono);
    codeRow->addWidget(m_code, 1);
    m_copy = new QPushButton(codeBox);
    m_copy->setObjectName(QStringLiteral("couponCopyChip"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setText(t("promotion.coupon.card.copy"));
    m_copy->setIconSize(QSize(14, 14));
    codeRow->addWidget(m_copy);
    connect(m_copy, &QPushButton::clicked, this, [this] { copyCode(); });
    column->addWidget(codeBox);
    column->addWidget(new CouponCardDashes(this));

    auto *validityRow = new QHBoxLayout;
    validityRow->setSpacing(6);
    validityRow->addWidget(couponCardIcon(QStringLiteral("home_calendar_week"), s.onSurfaceVariant, this));
    m_validity = new QLabel(this);
    m_validity->setObjectName(QStringLiteral("couponValidity"));
    m_validity->setStyleSheet(muted);
    validityRow->addWidget(m_validity, 1);
    column->addLayout(validityRow);
    m_usage = new CouponCardUsage(this);
    column->addWidget(m_usage);
    column->addStretch(1);

    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(s.outlineVariant.name()));
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(rule);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(2);
    m_edit = couponCardButton(QStringLiteral("couponEdit"), QStringLiteral("edit"), t("common.edit"), s.primary, this);
    m_pause = couponCardButton(QStringLiteral("couponPause"), QStringLiteral("pause"), t("promotion.coupon.actions.pause"),
                               kCouponCardOrange, this);
    m_resume = couponCardButton(QStringLiteral("couponResume"), QStringLiteral("play"), t("promotion.coupon.actions.resume"),
                                kCouponCardGreen, this);
    m_delete = couponCardButton(QStringLiteral("couponDelete"), QStringLiteral("delete"), t("common.delete"), kCouponCardRed, this);
    actions->addWidget(m_edit);
    actions->addWidget(m_pause);
    actions->addWidget(m_resume);
    actions->addStretch();
    actions->addWidget(m_delete);
    column->addLayout(actions);
    const auto run = [this](std::function<void()> CouponCardActions::*which) {
        return [this, which] {
            // A copy: the action may bind this card to another coupon.
            const std::function<void()> action = m_actions.*which;
            if (action)
                action();
        };
    };
    connect(m_edit, &QPushButton::clicked, this, run(&CouponCardActions::onEdit));
    connect(m_pause, &QPushButton::clicked, this, run(&CouponCardActions::onPause));
    connect(m_resume, &QPushButton::clicked, this, run(&CouponCardActions::onResume));
    connect(m_delete, &QPushButton::clicked, this, run(&CouponCardActions::onDelete));
}

QList<QRectF> CouponCard::dashRects(double width)
{
    QList<QRectF> out;
    const double segment = width / 60.0;
    for (int i = 0; i < 60; i += 2)
        out.append(QRectF(i * segment, 0, segment, 1));
    return out;
}

void CouponCard::setCoupon(const Coupon &coupon, CouponCardActions actions)
{
    const bool recolour = coupon.discountType != m_coupon.discountType || !m_accent.isValid();
    m_coupon = coupon;
    m_actions = std::move(actions);
    m_accent = couponAccent(coupon);
    const bool active = coupon.status == CouponStatus::active;
    static_cast<CouponCardPill *>(m_badge)->setLook(couponDiscountBadge(coupon), couponCardAlpha(m_accent, 0.10),
                                                    couponCardAlpha(m_accent, 0.40), m_accent, true);
    const QColor tint = active ? QColor(0xFF4CAF50) : QColor(0xFFFF9800);
    static_cast<CouponCardPill *>(m_status)->setLook(t(active ? "common.status.active" : "common.status.inactive"),
                                                     couponCardAlpha(tint, 0.12), couponCardAlpha(tint, 0.40),
                                                     active ? kCouponCardGreen : kCouponCardOrange, false);
    elideName();
    m_minOrder->setVisible(coupon.minOrderTotal.has_value());
    if (coupon.minOrderTotal)
        m_minOrder->setText(t("promotion.coupon.card.min_order", {{"amount", promotionDecimals(*coupon.minOrderTotal)}}));
    m_code->setText(coupon.code);
    if (recolour) {
        static_cast<CouponCardCodeBox *>(m_codeBox)->setAccent(m_accent);
        m_codeBox->findChild<QLabel *>(QStringLiteral("couponTicketIcon"))
            ->setPixmap(SvgIcon::pixmap(QStringLiteral("confirmation_number"), m_accent, 16));
        QPalette palette = m_code->palette();
        palette.setColor(QPalette::WindowText, m_accent);
        m_code->setPalette(palette);
        m_code->setStyleSheet(QStringLiteral("color: %1;").arg(m_accent.name()));
        m_copy->setIcon(SvgIcon::icon(QStringLiteral("content_copy"), Qt::white, 14));
        m_copy->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                             " padding: 3px 8px; font-size: 11px; }")
                                  .arg(m_accent.name()));
    }
    m_validity->setText(couponValidityText(coupon));
    static_cast<CouponCardUsage *>(m_usage)->setUsage(couponUsage(coupon), m_accent);
    m_pause->setVisible(active);
    m_resume->setVisible(!active);
    m_edit->setEnabled(bool(m_actions.onEdit));
    m_pause->setEnabled(bool(m_actions.onPause));
    m_resume->setEnabled(bool(m_actions.onResume));
    m_delete->setEnabled(bool(m_actions.onDelete));
    setCursor(m_actions.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void CouponCard::elideName()
{
    m_name->setText(m_name->fontMetrics().elidedText(m_coupon.name, Qt::ElideRight, std::max(40, m_name->width())));
    m_name->setToolTip(m_coupon.name);
}

void CouponCard::copyCode()
{
    QGuiApplication::clipboard()->setText(m_coupon.code);
    AppMessage::success(this, t("promotion.coupon.card.code_copied"));
}

void CouponCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    p.fillPath(shape, s.surface);
    p.save();
    p.setClipPath(shape);
    QLinearGradient stripe(0, 0, 0, height());
    stripe.setColorAt(0, m_accent);
    stripe.setColorAt(1, couponCardAlpha(m_accent, 0.5));
    p.fillRect(QRectF(0, 0, 6, height()), stripe);
    p.restore();
    p.setPen(QPen(couponCardAlpha(s.outlineVariant, 0.5), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void CouponCard::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
}

void CouponCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_actions.onTap) {
        const std::function<void()> action = m_actions.onTap;
        action();
    }
}

void CouponCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elideName();
}

} // namespace zv
