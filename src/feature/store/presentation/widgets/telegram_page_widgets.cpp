/*
 * Supplies the small building blocks of the Telegram pages: a timed feedback flag, a frame that
 * behaves as a button, and helpers that make styled labels and cards. The feedback object turns on
 * with trigger() and off through its timer or cancel(), emitting changed() only when the state
 * really flips. Mouse and keyboard input on the clickable frame both end in click(). The helpers
 * take fonts and colours from the current theme when called and give each new widget to the parent
 * passed in.
 */
#include "feature/store/presentation/widgets/telegram_page_widgets.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace zv {

// The clock may be empty, in which case UTC system time is used. The timer is a child of this
// object and is named so that it can be looked up by that name.
TelegramFeedback::TelegramFeedback(std::function<QDateTime()> clock, int intervalMs, const QString &timerName, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_intervalMs(intervalMs), m_timer(new QTimer(this))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_timer->setObjectName(timerName);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TelegramFeedback::settle);
}

// Calling this while already on only moves the end and restarts the timer, without a second
// changed(). With an interval of 2000 ms, triggers at 0 and 1500 keep the state on until 3500.
void TelegramFeedback::trigger()
{
    m_until = m_clock().addMSecs(m_intervalMs);
    m_timer->start(m_intervalMs);
    if (!m_on) {
        m_on = true;
        Q_EMIT changed();
    }
}

// Also the normal way to end, since settle() finishes here. The m_on test keeps a call in the off
// state silent.
void TelegramFeedback::cancel()
{
    m_timer->stop();
    if (m_on) {
        m_on = false;
        Q_EMIT changed();
    }
}

void TelegramFeedback::settle()
{
    // Each trigger moves the end; a timer that fires early waits for the rest.
    const qint64 left = m_clock().msecsTo(m_until);
    // The deadline is measured on m_clock, while the timer runs on its own time. If 40 ms remain
    // on the clock when the timer fires, it is started again for 40 ms and the state stays on.
    if (left > 0) {
        m_timer->start(int(left));
        return;
    }
    cancel();
}

// QFrame takes no keyboard focus by default; StrongFocus lets both Tab and a click give it, which
// keyPressEvent() depends on.
TelegramClickable::TelegramClickable(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Qt withholds mouse and key input from a disabled widget, but code can call this directly, so the
// enabled state is tested here as well. An unset action is ignored.
void TelegramClickable::click()
{
    if (isEnabled() && m_onClick)
        m_onClick();
}

void TelegramClickable::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

// Handled keys return before the base class, which would ignore the event and let it travel on to
// the parent. Other keys take that usual path.
void TelegramClickable::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

namespace telegram_ui {

// Works on a copy, so the shared colour constants keep their full opacity. Alpha runs from 0 to
// 255.
QColor tint(const QColor &colour, int alpha)
{
    QColor out = colour;
    out.setAlpha(alpha);
    return out;
}

QWidget *sectionLabel(const QString &icon, const QString &text, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("telegramSectionLabel"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 0, 0);
    layout->setSpacing(6);
    auto *glyph = plainLabel(row);
    glyph->setPixmap(SvgIcon::pixmap(icon, scheme.onSurfaceVariant, 14, row->devicePixelRatioF()));
    auto *label = plainLabel(text.toUpper(), row);
    QFont font = AppTheme::current().font(TextRole::labelMedium);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    layout->addWidget(glyph);
    layout->addWidget(label);
    layout->addStretch();
    return row;
}

// The name serves both as object name and as the style's #selector, so it must be a valid selector
// identifier. It also keeps the border off widgets placed inside the card.
QFrame *card(const char *name, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                             .arg(QLatin1String(name), scheme.surface.name(), scheme.outlineVariant.name()));
    return frame;
}

QLabel *iconSquare(const QString &icon, const QColor &colour, int size, QWidget *parent)
{
    auto *square = plainLabel(parent);
    square->setFixedSize(size, size);
    square->setAlignment(Qt::AlignCenter);
    // Icon and corner scale with the square in whole numbers: size 40 gives a 22 pixel icon and a
    // radius of 10. Multiplying before dividing matters, as 11 / 20 alone would be 0.
    square->setPixmap(SvgIcon::pixmap(icon, colour, size * 11 / 20, square->devicePixelRatioF()));
    square->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: %2px;")
                              .arg(tint(colour, 36).name(QColor::HexArgb))
                              .arg(size / 4));
    return square;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppTheme::current().font(TextRole::bodySmall));
    // Clearing border and background stops a label from picking up an unscoped style set on a
    // widget around it.
    label->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                             .arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    return label;
}

QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppTheme::current().font(TextRole::titleSmall));
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return label;
}

} // namespace telegram_ui

} // namespace zv
