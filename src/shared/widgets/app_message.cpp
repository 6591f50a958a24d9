/*
 * Builds toast cards over a window and takes them from entrance to removal. AppMessage::show finds
 * an anchor widget, gets that anchor's overlay and hands it a request, from which the overlay
 * makes a ToastCard, queues it and places it before the card starts its animation. One animated
 * value, 0 for gone and 1 for standing, drives the card's opacity, slide and progress strip, and
 * dismissal plays it backwards. Back at 0, the card reports to the overlay, which drops and
 * deletes it. Cards and overlay are children of the anchor, so they do not outlive it.
 */
#include "shared/widgets/app_message.h"

#include "core/theme/app_theme.h"
#include "core/window/main_window.h"
#include "shared/widgets/cubic_curve.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace {

constexpr qreal kAppMessageRadius = 14;
constexpr int kProgressHeight = 3;

struct KindLook {
    QColor accent;
    QColor tint;
    const char *icon;
};

// info breaks out of the switch and shares the last return, so a value outside the enum gets the
// info look too.
KindLook lookOf(AppMessageType type)
{
    switch (type) {
    case AppMessageType::success:
        return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9), "check_circle"};
    case AppMessageType::error:
        return {QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xEB, 0xEE), "error"};
    case AppMessageType::warning:
        return {QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0), "warning"};
    case AppMessageType::info:
        break;
    }
    return {QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), "info"};
}

const char *typeName(AppMessageType type)
{
    switch (type) {
    case AppMessageType::success:
        return "success";
    case AppMessageType::error:
        return "error";
    case AppMessageType::warning:
        return "warning";
    case AppMessageType::info:
        break;
    }
    return "info";
}

// Alpha is written as 0 to 255, which Qt style sheets accept, not as CSS's 0 to 1: QColor(0x1C,
// 0x1B, 0x1F) gives rgba(28, 27, 31, 255).
QString appMessageRgba(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A soft shadow that also fades the whole card, so one effect does both.
class FadingShadow final : public QGraphicsDropShadowEffect {
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;
    void setOpacity(qreal opacity)
    {
        // An unchanged value is dropped here to spare a repaint of the blurred shadow.
        if (qFuzzyCompare(opacity, m_opacity))
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        // The effect draws the card as well as its shadow, so returning here leaves both undrawn.
        if (m_opacity <= 0)
            return;
        painter->save();
        // Multiplied, so that an opacity the painter already carries is kept: 0.5 on a painter at
        // 0.8 gives 0.4.
        painter->setOpacity(painter->opacity() * m_opacity);
        QGraphicsDropShadowEffect::draw(painter);
        painter->restore();
    }

private:
    qreal m_opacity = 1;
};

// One toast. Its phase property goes from appearing to standing, leaving and removed. m_leaving
// marks the point of no return: once it is set, dismiss() and runAction() return at once.
class ToastCard final : public QWidget {
public:
    // Builds the row and then the effect, timer and animation, but neither places nor starts the
    // card: setRestGeometry() and appear() must follow, in that order. What is needed later is
    // copied out of the request, which may then go away. A negative duration becomes 0, so it sets
    // no timer.
    ToastCard(const AppMessageRequest &request, bool narrow, AppMessageOverlay *overlay, QWidget *anchor)
        : QWidget(anchor), m_overlay(overlay), m_narrow(narrow), m_durationMs(std::max(0, request.durationMs)),
          m_onAction(request.onAction)
    {
        setObjectName(QStringLiteral("appMessageToast"));
        // paintEvent() draws the background itself, so none is wanted from a style sheet.
        setAttribute(Qt::WA_StyledBackground, false);
        setProperty("messageType", QString::fromLatin1(typeName(request.type)));
        setProperty("durationMs", m_durationMs);
        setProperty("phase", QStringLiteral("appearing"));

        const bool dark = AppTheme::current().isDark();
        const KindLook look = lookOf(request.type);
        m_accent = dark ? withOpacity(look.accent, 0.9) : look.accent;
        m_background = dark ? blend(QColor(0x21, 0x21, 0x21), look.accent, 0.12) : look.tint;
        // A title of nothing but spaces counts as none; the message then takes the title's colour
        // and a larger, heavier font.
        const bool hasTitle = !request.title.trimmed().isEmpty();
        const QColor titleColor = dark ? QColor(Qt::white) : QColor(0x1C, 0x1B, 0x1F);
        const QColor mutedColor = dark ? withOpacity(Qt::white, 0.65) : QColor(0x49, 0x45, 0x4F);

        auto *row = new QHBoxLayout(this);
        // The bottom margin is 12 + 3 = 15, which keeps the text clear of the progress strip
        // painted along the lower edge.
        row->setContentsMargins(14, 12, 8, 12 + kProgressHeight);
        row->setSpacing(12);

        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("appMessageAccentBar"));
        bar->setFixedSize(3, hasTitle ? 42 : 22);
        // A plain QWidget paints a style sheet background only with this attribute set.
        bar->setAttribute(Qt::WA_StyledBackground, true);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(appMessageRgba(m_accent)));
        row->addWidget(bar, 0, Qt::AlignVCenter);

        auto *icon = plainLabel(this);
        icon->setObjectName(QStringLiteral("appMessageIcon"));
        icon->setPixmap(SvgIcon::pixmap(QString::fromLatin1(look.icon), m_accent, 22, devicePixelRatioF()));
        icon->setFixedSize(22, 22);
        row->addWidget(icon, 0, hasTitle ? Qt::AlignTop : Qt::AlignVCenter);

        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->setContentsMargins(0, 0, 0, 0);
        if (hasTitle) {
            auto *title = plainLabel(request.title, this);
            title->setObjectName(QStringLiteral("appMessageTitle"));
            title->setWordWrap(true);
            title->setFont(TextStyle{14, 1.3, 700, 0.1, titleColor}.font());
            title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(appMessageRgba(titleColor)));
            column->addWidget(title);
        }
        auto *message = plainLabel(request.message, this);
        message->setObjectName(QStringLiteral("appMessageText"));
        message->setWordWrap(true);
        const QColor messageColor = hasTitle ? mutedColor : titleColor;
        message->setFont(hasTitle ? TextStyle{13, 1.4, 400, 0.1, messageColor}.font()
                                  : TextStyle{14, 1.4, 500, 0.1, messageColor}.font());
        message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(appMessageRgba(messageColor)));
        column->addWidget(message);
        row->addLayout(column, 1);

        // Without both parts m_action stays null, which is why dismiss() tests it.
        if (!request.actionLabel.isEmpty() && request.onAction) {
            m_action = new QPushButton(request.actionLabel, this);
            m_action->setObjectName(QStringLiteral("appMessageAction"));
            m_action->setCursor(Qt::PointingHandCursor);
            m_action->setFont(TextStyle{13, 1.2, 700, 0.3, m_accent}.font());
            m_action->setStyleSheet(
                QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                               " padding: 6px 10px; } QPushButton:hover { background: %2; }"
                               " QPushButton:pressed { background: %3; }")
                    .arg(appMessageRgba(m_accent), appMessageRgba(withOpacity(m_accent, 0.10)), appMessageRgba(withOpacity(m_accent, 0.18))));
            connect(m_action, &QPushButton::clicked, this, [this] { runAction(); });
            row->addWidget(m_action, 0, Qt::AlignVCenter);
        }

        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("appMessageClose"));
        close->setCursor(Qt::PointingHandCursor);
        applyTexts(close, [close] { close->setToolTip(kitText("shared_widgets.dismiss", "Dismiss")); });
        close->setIcon(SvgIcon::icon(QStringLiteral("close"), mutedColor, 16));
        close->setIconSize(QSize(16, 16));
        close->setAutoRaise(true);
        close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 12px;"
                                            " padding: 4px; } QToolButton:hover { background: %1; }")
                                 .arg(appMessageRgba(withOpacity(titleColor, 0.08))));
        connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
        row->addWidget(close, 0, hasTitle ? Qt::AlignTop : Qt::AlignVCenter);

        // setGraphicsEffect() takes ownership of the effect. It has to exist before
        // setRestGeometry() is called, because applyFrame() sets its opacity.
        m_effect = new FadingShadow(this);
        m_effect->setBlurRadius(28);
        m_effect->setOffset(0, 6);
        m_effect->setColor(QColor(0, 0, 0, dark ? 110 : 46));
        m_effect->setOpacity(0);
        setGraphicsEffect(m_effect);

        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(); });

        // Runs evenly from 0 to 1; the easing is left to applyFrame(), which uses one curve for
        // the opacity and another for the slide.
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(AppMessageOverlay::animationMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyFrame(v.toReal()); });
        connect(m_animation, &QVariantAnimation::finished, this, [this] { onAnimationFinished(); });
    }

    // Stores the standing place and applies the current frame against it, so a card whose anchor
    // is resized in mid-slide keeps its progress. Before appear() the value is 0, which puts the
    // card at its starting offset.
    void setRestGeometry(const QRect &rest)
    {
        m_rest = rest;
        applyFrame(m_animation->currentValue().toReal());
    }

    // The time counts from here, entrance included: with 3000 ms the card starts to leave at 3000
    // and is gone about 320 ms later.
    void appear()
    {
        // No duration: the card stays until it is dismissed.
        if (m_durationMs > 0)
            m_timer.start(m_durationMs);
        m_animation->start();
    }

    // Starts the way out, whether the timer, the close button, a click on the card or the action
    // asked for it. Further calls do nothing, so the leave animation is not started twice.
    void dismiss()
    {
        if (m_leaving)
            return;
        m_leaving = true;
        setProperty("phase", QStringLiteral("leaving"));
        m_timer.stop();
        if (m_action)
            m_action->setEnabled(false);
        // A running animation turns round where it is, so a card closed 100 ms into its entrance
        // is gone after about 100 ms more. One that has finished must be started again, and then
        // runs from 1 down to 0.
        m_animation->setDirection(QAbstractAnimation::Backward);
        if (m_animation->state() != QAbstractAnimation::Running)
            m_animation->start();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the card does not close it, so a press can be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            dismiss();
        event->accept();
    }
    // Accepting the press keeps it from passing on to the anchor and makes the card receive the
    // matching release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, the 1 px outline covers whole pixels and is not cut off at
        // the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kAppMessageRadius, kAppMessageRadius);
        p.fillPath(shape, m_background);

        // The bar empties as the card comes in and fills again as it leaves.
        p.save();
        // Without the clip the strip would stick out past the rounded lower corners.
        p.setClipPath(shape);
        const QRectF track(box.left(), box.bottom() - kProgressHeight, box.width(), kProgressHeight);
        p.fillRect(track, withOpacity(m_accent, 0.14));
        // At m_value 0.25 the strip is three quarters full: 0.75 * 359 = 269.25 px on a card 360
        // wide, whose box is 359.
        const qreal fill = 1.0 - m_value;
        p.fillRect(QRectF(track.left(), track.top(), track.width() * fill, track.height()), m_accent);
        p.restore();

        p.setPen(QPen(withOpacity(m_accent, 0.30), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    // Runs the caller's function and then dismisses the card, whether it returned or threw.
    // Exceptions are caught because Qt does not support throwing out of a slot into its event
    // loop.
    void runAction()
    {
        if (m_leaving)
            return;
        try {
            if (m_onAction)
                m_onAction();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[AppMessage] toast action failed:" << e.what();
        } catch (...) {
            qWarning() << "[AppMessage] toast action failed";
        }
        dismiss();
    }

    // Puts the card in its state for v. It sits up to 30 % of its own size away from the rest
    // place: at v = 0 a wide card starts 0.3 * 360 = 108 px to the right, and a narrow one 60 high
    // starts 18 px lower. At v = 1 the offset is 0.
    void applyFrame(qreal v)
    {
        m_value = std::clamp(v, 0.0, 1.0);
        m_effect->setOpacity(CubicCurve::easeOut().transform(m_value));
        const qreal off = 0.3 * (1.0 - CubicCurve::easeOutCubic().transform(m_value));
        QRect g = m_rest;
        if (m_narrow)
            g.translate(0, qRound(off * m_rest.height()));
        else
            g.translate(qRound(off * m_rest.width()), 0);
        setGeometry(g);
        update();
    }

    // The animation finishes at both ends of its run, so the direction tells a card that has
    // arrived from one that has left.
    void onAnimationFinished()
    {
        if (m_animation->direction() == QAbstractAnimation::Forward) {
            setProperty("phase", QStringLiteral("standing"));
            return;
        }
        setProperty("phase", QStringLiteral("removed"));
        hide();
        // The overlay can be destroyed before the card; the guarded pointer is then null and the
        // card deletes itself.
        if (m_overlay)
            m_overlay->remove(this);
        else
            deleteLater();
    }

    QPointer<AppMessageOverlay> m_overlay;
    bool m_narrow;
    int m_durationMs;
    std::function<void()> m_onAction;
    QColor m_accent, m_background;
    QPushButton *m_action = nullptr;
    FadingShadow *m_effect = nullptr;
    QVariantAnimation *m_animation = nullptr;
    QTimer m_timer;
    QRect m_rest;
    qreal m_value = 0;
    bool m_leaving = false;
};

} // namespace

AppMessageOverlay::AppMessageOverlay(QWidget *anchor) : QObject(anchor), m_anchor(anchor)
{
    // of() looks the overlay up by this name, so both strings must stay the same or each call
    // would make a new overlay.
    setObjectName(QStringLiteral("appMessageOverlay"));
    anchor->installEventFilter(this);
}

AppMessageOverlay *AppMessageOverlay::of(QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    if (auto *existing = anchor->findChild<AppMessageOverlay *>(QStringLiteral("appMessageOverlay"),
                                                                Qt::FindDirectChildrenOnly))
        return existing;
    return new AppMessageOverlay(anchor);
}

// A narrow anchor keeps 16 free on each side, so 400 gives 368; one under 32 gives 0, not a
// negative width.
int AppMessageOverlay::cardWidth(int anchorWidth)
{
    return isNarrow(anchorWidth) ? std::max(0, anchorWidth - 2 * edgeMargin) : wideCardWidth;
}

// With a card 60 high, an anchor of 1280 by 720 gives x = 1280 - 16 - 360 = 904 and y = 16. An
// anchor of 400 by 800 gives x = 16, y = 800 - 16 - 60 = 724 and width 368.
QRect AppMessageOverlay::restGeometry(const QSize &anchorSize, int cardHeight)
{
    const int w = cardWidth(anchorSize.width());
    if (isNarrow(anchorSize.width()))
        return QRect(edgeMargin, anchorSize.height() - edgeMargin - cardHeight, w, cardHeight);
    return QRect(anchorSize.width() - edgeMargin - w, edgeMargin, w, cardHeight);
}

// A card deleted by other means leaves a null entry behind. These are cleared before the queue is
// counted or laid out, so they take up none of the three places.
void AppMessageOverlay::purge()
{
    m_queue.removeIf([](const QPointer<QWidget> &card) { return card.isNull(); });
}

QList<QWidget *> AppMessageOverlay::toasts() const
{
    QList<QWidget *> cards;
    for (const auto &card : m_queue) {
        if (card)
            cards.append(card);
    }
    return cards;
}

void AppMessageOverlay::layoutCard(QWidget *card) const
{
    const int width = cardWidth(m_anchor->width());
    // The size hint does not know the width the text will wrap to. Where the layout can work out
    // its height for the width, that is used, so that long messages are not cut.
    int height = card->sizeHint().height();
    if (card->layout() && card->layout()->hasHeightForWidth())
        height = card->layout()->totalHeightForWidth(width);
    // The cast holds because show() is where cards enter the queue, and it adds only ToastCards.
    static_cast<ToastCard *>(card)->setRestGeometry(restGeometry(m_anchor->size(), height));
}

// Makes room first, then queues, places, shows, stacks and starts the card. Placing it before
// show() keeps it from appearing for a moment at a default position.
void AppMessageOverlay::show(const AppMessageRequest &request)
{
    purge();
    // The oldest goes at once, without its leave animation, so that at most three stand.
    while (m_queue.size() >= maxToasts) {
        // It leaves the queue at once although it is deleted later, so the loop comes to an end.
        QPointer<QWidget> oldest = m_queue.takeFirst();
        if (oldest) {
            oldest->hide();
            oldest->deleteLater();
        }
    }
    auto *card = new ToastCard(request, isNarrow(m_anchor->width()), this, m_anchor);
    m_queue.append(card);
    layoutCard(card);
    card->show();
    card->raise();
    // The blocking loader stays above everything while it is up.
    if (auto *loader = m_anchor->findChild<QWidget *>(QStringLiteral("customLoaderOverlay"), Qt::FindDirectChildrenOnly);
        loader && loader->isVisible())
        loader->raise();
    card->appear();
}

// Deletion is deferred because the card calls this from its own animation handler, which is still
// running.
void AppMessageOverlay::remove(QWidget *card)
{
    m_queue.removeIf([card](const QPointer<QWidget> &entry) { return entry.isNull() || entry == card; });
    card->deleteLater();
}

bool AppMessageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A new anchor size can change both the width and the corner, so every queued card is placed
    // again. The event itself still goes on to the anchor.
    if (watched == m_anchor && event->type() == QEvent::Resize) {
        purge();
        for (const auto &card : std::as_const(m_queue))
            layoutCard(card);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *AppMessage::anchorFor(QWidget *context)
{
    if (!context) {
        MainWindow *main = MainWindow::instance();
        return main ? main->overlayAnchor() : nullptr;
    }
    QWidget *window = context->window();
    if (auto *main = qobject_cast<MainWindow *>(window))
        return main->overlayAnchor();
    return window;
}

void AppMessage::show(QWidget *context, const QString &message, const QString &title, AppMessageType type,
                      const QString &actionLabel, int durationMs, std::function<void()> onAction)
{
    // With no anchor the message goes only to the log, and onAction is dropped without being
    // called.
    QWidget *anchor = anchorFor(context);
    if (!anchor) {
        qInfo().noquote() << "[AppMessage] no window to show a toast in:" << message;
        return;
    }
    AppMessageOverlay::of(anchor)->show(
        AppMessageRequest{message, title, type, actionLabel, std::move(onAction), durationMs});
}

void AppMessage::success(QWidget *context, const QString &message)
{
    show(context, message, {}, AppMessageType::success);
}

void AppMessage::error(QWidget *context, const QString &message)
{
    show(context, message, {}, AppMessageType::error);
}

void AppMessage::warning(QWidget *context, const QString &message)
{
    show(context, message, {}, AppMessageType::warning);
}

void AppMessage::info(QWidget *context, const QString &message)
{
    show(context, message, {}, AppMessageType::info);
}

} // namespace zv
