/*
 * Implements the primary form button together with a factory for it and a helper that disables a
 * button for a stated reason. Whether the primary button is enabled follows from two facts, its
 * loading flag and the presence of an action, and is worked out again when either is set. Loading
 * also sets a dynamic property that the stylesheet reads, starts a looping animation and switches
 * painting from the text to a spinner. The animation only supplies an angle, which the paint code
 * reads on each repaint.
 */
#include "shared/widgets/custom_buttons.h"

#include "core/theme/app_theme.h"

#include <QDebug>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include <cmath>

namespace zv {

namespace {
constexpr int kHeight = 50;
constexpr int kSpinnerSize = 24;
} // namespace

// An infinite width becomes a minimum of 0 with an expanding policy, and is tested first because
// it has no integer value to round to. A finite width is rounded and a negative one becomes 0, so
// 130 gives a minimum of 130.
PrimaryElevatedButton::PrimaryElevatedButton(const AppTheme &theme, const QString &text,
                                             std::function<void()> onPressed, qreal width, QWidget *parent)
    : QPushButton(text, parent), m_onPressed(std::move(onPressed)), m_fullWidth(std::isinf(width)),
      m_minWidth(std::isinf(width) ? 0 : std::max(0, static_cast<int>(std::lround(width)))),
      m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("primaryElevatedButton"));
    setCursor(Qt::PointingHandCursor);
    const QColor primary = theme.scheme().primary;
    const QColor hover = blend(primary, Qt::white, 0.10);
    // The loading rule comes last and is more specific than the plain disabled rule, so a busy
    // button keeps the primary colour although it is disabled.
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %5; border: none; border-radius: 10px; padding: 15px; }"
                       " QPushButton:hover, QPushButton:pressed { background: %2; }"
                       " QPushButton:disabled { background: %3; color: %4; }"
                       " QPushButton[loading=\"true\"]:disabled { background: %1; }")
            .arg(primary.name(), hover.name(), theme.elevatedButton().disabledBackground.name(),
                 theme.elevatedButton().disabledForeground.name(QColor::HexArgb),
                 theme.scheme().onPrimary.name()));
    setMinimumSize(m_minWidth, kHeight);
    setSizePolicy(m_fullWidth ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Fixed);

    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });

    connect(this, &QPushButton::clicked, this, [this] {
        if (m_loading || !m_onPressed)
            return;
        // An exception must not travel out of a slot into Qt's event loop, so a failed action is
        // logged and ends here.
        try {
            m_onPressed();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[CustomButtons] press action failed:" << e.what();
        } catch (...) {
            qWarning() << "[CustomButtons] press action failed";
        }
    });
    updateEnabled();
}

void PrimaryElevatedButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    // Stylesheet selectors on a property are matched when the widget is polished. The property is
    // therefore set first and the style reapplied after it.
    setProperty("loading", loading);
    style()->unpolish(this);
    style()->polish(this);
    if (loading)
        m_spin->start();
    else
        m_spin->stop();
    updateEnabled();
    update();
}

void PrimaryElevatedButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    updateEnabled();
}

void PrimaryElevatedButton::updateEnabled()
{
    setEnabled(!m_loading && m_onPressed);
}

QSize PrimaryElevatedButton::sizeHint() const
{
    const QSize hint = QPushButton::sizeHint();
    return QSize(std::max(hint.width(), m_minWidth), std::max(hint.height(), kHeight));
}

QSize PrimaryElevatedButton::minimumSizeHint() const
{
    return QSize(m_minWidth, kHeight);
}

void PrimaryElevatedButton::paintEvent(QPaintEvent *event)
{
    if (!m_loading) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style still draws the background and border; only the text and icon are left out to make
    // room for the arc.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);

    p.setRenderHint(QPainter::Antialiasing);
    // The box is 22 wide, one less on each side than the 24 of the spinner, so the 2 pixel pen
    // stays within 24.
    const QRectF box(width() / 2.0 - kSpinnerSize / 2.0 + 1, height() / 2.0 - kSpinnerSize / 2.0 + 1,
                     kSpinnerSize - 2, kSpinnerSize - 2);
    p.setPen(QPen(AppTheme::current().scheme().onPrimary, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. The minus sign turns the
    // spinner clockwise: a value of 90 gives -1440.
    const int start = -static_cast<int>(m_spin->currentValue().toReal() * 16);
    p.drawArc(box, start, 270 * 16);
}

void setButtonWaitingFor(QPushButton *button, const QString &reason)
{
    if (!button)
        return;
    button->setEnabled(reason.isEmpty());
    button->setToolTip(reason);
    button->setAccessibleDescription(reason);
}

PrimaryElevatedButton *CustomButtons::primaryElevatedButton(const AppTheme &theme, const QString &text,
                                                            std::function<void()> onPressed, bool isLoading,
                                                            qreal width, QWidget *parent)
{
    auto *button = new PrimaryElevatedButton(theme, text, std::move(onPressed), width, parent);
    button->setLoading(isLoading);
    return button;
}

} // namespace zv
