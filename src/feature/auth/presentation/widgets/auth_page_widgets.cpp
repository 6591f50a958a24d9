/*
 * Builds and paints the widgets that sign-in pages are put together from, among them the
 * background, text fields, a six-box code input, a resend row and the primary button. Typed text
 * lives in ordinary line edits, which the widgets watch through event filters: focus changes
 * restyle the boxes, and Enter moves to the next field or clicks the button. Pages push state in
 * through setters such as setState() and setValues(), while the button and the resend row answer
 * through stored callbacks. Colours come from the scheme passed in, fonts from authTextFont().
 */
#include "feature/auth/presentation/widgets/auth_page_widgets.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "feature/auth/presentation/widgets/auth_icons.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QValidator>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace zv {

// Starts from the theme's body style and overrides three of its values, so the rest, such as the
// family, follows the theme that is current at the time of the call.
QFont authTextFont(qreal size, int weight, qreal letterSpacing)
{
    TextStyle style = AppTheme::current().text(TextRole::bodyMedium);
    style.size = size;
    style.weight = weight;
    style.letterSpacing = letterSpacing;
    return style.font();
}

namespace {

// Writes a style-sheet colour with its alpha from 0 to 255, which QColor::name() would leave out
// by default: black at alpha 128 becomes rgba(0,0,0,128).
QString authPageWidgetsRgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Drops every character that is not a decimal digit and keeps the first six.
class DigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input instead of rejecting it, so a pasted 12-34 56 ends up as 123456. A short
    // code is Acceptable here too; its length is checked by AuthOtpBoxInput::validate().
    State validate(QString &input, int &pos) const override
    {
        const QString digits = AuthOtpBoxInput::filterDigits(input);
        if (digits != input) {
            input = digits;
            // The text may have become shorter, and the caret must not stand past its end.
            pos = std::min<int>(pos, int(digits.size()));
        }
        return Acceptable;
    }
};

} // namespace

AuthBackgroundLook AuthBackgroundLook::page()
{
    AuthBackgroundLook look;
    look.blobs = {{1, 20, 0, -30, 130, 0.09}, {0, -40, 1, -80, 110, 0.07}};
    return look;
}

void paintAuthBackground(QPainter &painter, const QSizeF &size, const ColorScheme &scheme,
                         const AuthBackgroundLook &look)
{
    const qreal w = size.width(), h = size.height();
    // The look gives both gradient ends as fractions of the size, so the slant adapts to the shape
    // of the page.
    QLinearGradient gradient(QPointF(look.gradientFrom.x() * w, look.gradientFrom.y() * h),
                             QPointF(look.gradientTo.x() * w, look.gradientTo.y() * h));
    gradient.setColorAt(0, scheme.surface);
    gradient.setColorAt(0.5, blend(scheme.surface, scheme.primaryContainer, look.containerOpacity));
    gradient.setColorAt(1, blend(scheme.surface, scheme.surfaceContainerHighest, look.highestOpacity));
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < look.blobs.size(); ++i) {
        const AuthBlob &b = look.blobs[i];
        // Just the last blob can take the tertiary colour, and only when the look asks for it; a
        // scheme without a valid tertiary colour falls back to the secondary one.
        const bool tertiary = look.tertiaryLastBlob && i == look.blobs.size() - 1;
        const QColor base = tertiary ? (scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary) : scheme.primary;
        painter.setBrush(withOpacity(base, b.opacity));
        // Factors scale with the page while offsets and radii are fixed: on a page 400 wide, a
        // factor of 1 with an offset of 20 puts the centre at x = 420, so part of the circle is
        // cut off by the edge.
        painter.drawEllipse(QPointF(b.xFactor * w + b.xOffset, b.yFactor * h + b.yOffset), b.radius, b.radius);
    }
}

AuthPageBackground::AuthPageBackground(const ColorScheme &scheme, AuthBackgroundLook look, QWidget *parent)
    : QWidget(parent), m_scheme(scheme), m_look(std::move(look))
{
    setObjectName(QStringLiteral("authPageBackground"));
}

void AuthPageBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAuthBackground(painter, size(), m_scheme, m_look);
}

AuthBackButton::AuthBackButton(const ColorScheme &scheme, QWidget *parent) : QAbstractButton(parent), m_scheme(scheme)
{
    setObjectName(QStringLiteral("authBackButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    setToolTip(QStringLiteral("Back"));
}

void AuthBackButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = withOpacity(m_scheme.surfaceContainerHighest, 0.6);
    if (isDown())
        fill = blend(fill, m_scheme.onSurface, 0.1);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 10, 10);
    // Centres the icon in the fixed square: (40 - 20) / 2 = 10.
    painter.drawPixmap(10, 10, authIcon(QStringLiteral("back"), m_scheme.onSurface, 20));
}

AuthFieldLabel::AuthFieldLabel(const QString &text, const ColorScheme &scheme, QWidget *parent) : QLabel(text, parent)
{
    setFont(authTextFont(15, 500));
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(scheme.onSurface.name()));
}

AuthPrimaryButton::AuthPrimaryButton(const ColorScheme &scheme, const QString &label, QWidget *parent,
                                     qreal letterSpacing, int height)
    : QAbstractButton(parent), m_scheme(scheme), m_letterSpacing(letterSpacing), m_height(height),
      m_spin(new QVariantAnimation(this))
{
    setText(label);
    setObjectName(QStringLiteral("authPrimaryButton"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(height);
    setMaximumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // There is no action yet; setOnPressed() enables the button together with one.
    setEnabled(false);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    // Loops until stop() is called, one full turn every 900 ms.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Connected once: the action is looked up at the time of the click, so setOnPressed() can
    // replace it without connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// Governs the spinner alone. Whether the button can be pressed depends on the action, so a page
// that wants no second click while loading has to pass an empty action to setState().
void AuthPrimaryButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

// An empty function disables the button, which also changes its colours in paintEvent().
void AuthPrimaryButton::setOnPressed(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
    update();
}

void AuthPrimaryButton::setState(bool loading, std::function<void()> action)
{
    setLoading(loading);
    setOnPressed(std::move(action));
}

// Replaces the earlier list of fields. The order given is the order in which Enter walks through
// them, and Enter in the last one clicks the button. Null entries are skipped, so they leave no
// gap in that walk.
void AuthPrimaryButton::setDefaultFor(const QList<QLineEdit *> &fields)
{
    // A field may have been destroyed since it was registered; its guarded pointer then reads
    // null.
    for (const auto &field : std::as_const(m_formFields))
        if (field)
            field->removeEventFilter(this);
    m_formFields.clear();
    for (QLineEdit *field : fields) {
        if (!field)
            continue;
        m_formFields.append(field);
        field->installEventFilter(this);
    }
}

bool AuthPrimaryButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QAbstractButton::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only Enter without modifiers counts. The keypad's Enter carries KeypadModifier, so that flag
    // is masked out, while Shift+Enter goes on to the field as usual.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QAbstractButton::eventFilter(watched, event);
    const qsizetype index = m_formFields.indexOf(QPointer<QLineEdit>(qobject_cast<QLineEdit *>(watched)));
    if (index < 0)
        return QAbstractButton::eventFilter(watched, event);
    // A held key repeats: one press submits once.
    if (!key->isAutoRepeat()) {
        // With three fields, Enter in index 0 or 1 focuses the next field and Enter in index 2
        // clicks. click() does nothing on a disabled button, so Enter cannot submit while no
        // action is set. If the next field has been destroyed, nothing happens.
        if (index + 1 < m_formFields.size() && m_formFields[index + 1])
            m_formFields[index + 1]->setFocus(Qt::TabFocusReason);
        else if (index + 1 == m_formFields.size())
            click();
    }
    // The key is consumed even when it is a repeat, so the line edit gets neither the press nor
    // the repeats of a held key.
    return true;
}

QSize AuthPrimaryButton::sizeHint() const
{
    return {200, m_height};
}

void AuthPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool enabled = isEnabled();
    QColor bg = enabled ? m_scheme.primary : withOpacity(m_scheme.onSurface, 0.12);
    if (enabled && isDown())
        bg = blend(bg, m_scheme.onPrimary, 0.12);
    else if (enabled && underMouse())
        bg = blend(bg, m_scheme.onPrimary, 0.06);
    painter.setBrush(bg);
    painter.drawRoundedRect(rect(), 14, 14);
    const QColor fg = enabled ? m_scheme.onPrimary : withOpacity(m_scheme.onSurface, 0.38);
    if (m_loading) {
        // The ring measures 22 across including its stroke: insetting by half the pen width, 1.25,
        // leaves a path 19.5 wide whose 2.5 stroke reaches the full 22.
        const QRectF ring(width() / 2.0 - 11 + 1.25, height() / 2.0 - 11 + 1.25, 22 - 2.5, 22 - 2.5);
        QPen pen(m_scheme.onPrimary, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree and runs counter-clockwise, so the negated
        // angle turns the ring clockwise: 90 degrees become -1440. The arc spans 270 degrees and
        // leaves a quarter open.
        const int start = int(-m_spin->currentValue().toReal() * 16);
        painter.drawArc(ring, start, 270 * 16);
        // The label is left out while the spinner turns.
        return;
    }
    painter.setPen(fg);
    painter.setFont(authTextFont(16, 700, m_letterSpacing));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AuthBlinkingCursor::AuthBlinkingCursor(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("authBlinkingCursor"));
    // Presses fall through to the code input below, which focuses its field.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(2, 24);
    m_animation->setDuration(1000);
    // Fades in during the first half second and out during the second. Start and end are equal, so
    // the loop shows no jump.
    m_animation->setKeyValueAt(0, 0.0);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setKeyValueAt(1, 0.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool AuthBlinkingCursor::isBlinking() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// The animation is tied to visibility, so a hidden cursor causes no repaints.
void AuthBlinkingCursor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void AuthBlinkingCursor::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void AuthBlinkingCursor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stopped cursor is drawn solid instead of at whatever faded value the animation ended on.
    painter.setOpacity(isBlinking() ? m_animation->currentValue().toReal() : 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(rect(), 1, 1);
}

// A single line edit holds the whole code, and this widget paints the boxes from its text. Keys,
// pastes and focus are thus left to QLineEdit, and textChanged keeps the boxes in step.
AuthOtpBoxInput::AuthOtpBoxInput(const ColorScheme &scheme, QWidget *parent)
    : QWidget(parent), m_scheme(scheme), m_field(new QLineEdit(this)), m_cursor(new AuthBlinkingCursor(scheme.primary, this))
{
    setObjectName(QStringLiteral("authOtpBoxInput"));
    setCursor(Qt::IBeamCursor);
    setFixedHeight(60);
    // Six boxes of 48 and five gaps of 8 need 288 + 40 = 328; sizeHint() and boxRect() use the
    // same sum and must change with it.
    setMinimumWidth(length * 48 + (length - 1) * 8);
    m_field->setObjectName(QStringLiteral("otpCodeField"));
    m_field->setValidator(new DigitsValidator(m_field));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setContextMenuPolicy(Qt::NoContextMenu);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: transparent;"
                                          " selection-background-color: transparent; selection-color: transparent; }"));
    m_field->installEventFilter(this);
    m_cursor->hide();
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
}

// Goes through the text character by character and stops at the full length, so a longer paste
// keeps its beginning: 1234567 gives 123456.
QString AuthOtpBoxInput::filterDigits(const QString &text)
{
    QString digits;
    // Each box takes one digit (Khmer digits read as Latin); separators of a pasted code drop.
    for (const QChar c : text) {
        if (const std::optional<QString> digit = readCode(QString(c), 1))
            digits.append(*digit);
        if (digits.size() == length)
            break;
    }
    return digits;
}

QString AuthOtpBoxInput::code() const
{
    return m_field->text();
}

// The box that takes the next digit, or -1 when the field has no focus or the code is full. With
// 12 typed it is 2, the third box.
int AuthOtpBoxInput::currentBox() const
{
    const int l = int(m_field->text().size());
    return m_field->hasFocus() && l < length ? l : -1;
}

// Returns the message to show, or nothing when the code is complete. Counting is enough here, as
// the validator has already reduced the text to digits.
std::optional<QString> AuthOtpBoxInput::validate() const
{
    if (m_field->text().size() != length)
        return QStringLiteral("Enter 6 digits");
    return std::nullopt;
}

QSize AuthOtpBoxInput::sizeHint() const
{
    return {length * 48 + (length - 1) * 8, 60};
}

// The row is centred, and each box starts 48 + 8 = 56 after the one before. In a widget 400 wide
// the row begins at (400 - 328) / 2 = 36, so box 2 begins at 148.
QRectF AuthOtpBoxInput::boxRect(int index) const
{
    const qreal total = length * 48 + (length - 1) * 8;
    const qreal left = (width() - total) / 2.0;
    return {left + index * 56, (height() - 56) / 2.0, 48, 56};
}

// Has to run after anything that changes currentBox() or the geometry: text, focus, size and
// showing all lead here.
void AuthOtpBoxInput::refresh()
{
    const int current = currentBox();
    if (current >= 0) {
        const QRectF r = boxRect(current);
        // The cursor is 2 by 24, so going back 1 and 12 from the centre of the box centres it.
        m_cursor->move(int(r.center().x() - 1), int(r.center().y() - 12));
        m_cursor->raise();
        m_cursor->show();
    } else {
        m_cursor->hide();
    }
    update();
}

void AuthOtpBoxInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = m_field->text();
    const int current = currentBox();
    painter.setFont(authTextFont(22, 700));
    for (int i = 0; i < length; ++i) {
        // Inset by 0.6, half the usual 1.2 border, because a stroke is drawn on both sides of its
        // outline and would otherwise spill over the box.
        const QRectF r = boxRect(i).adjusted(0.6, 0.6, -0.6, -0.6);
        QColor fill, border;
        qreal borderWidth = 1.2;
        // A box is either filled or current, not both, since the current index equals the number
        // of digits typed.
        if (i < text.size()) {
            fill = withOpacity(m_scheme.primaryContainer, 0.35);
            border = withOpacity(m_scheme.primary, 0.5);
        } else if (i == current) {
            fill = withOpacity(m_scheme.primaryContainer, 0.18);
            border = m_scheme.primary;
            borderWidth = 2;
        } else {
            fill = withOpacity(m_scheme.surfaceContainerHighest, 0.5);
            border = m_scheme.outlineVariant;
        }
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(fill);
        painter.drawRoundedRect(r, 12, 12);
        if (i < text.size()) {
            painter.setPen(m_scheme.onSurface);
            painter.drawText(r, Qt::AlignCenter, text.mid(i, 1));
        }
    }
}

void AuthOtpBoxInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The field keeps the input (keys, pastes, focus) but stays out of sight, caret included.
    m_field->setGeometry(-200, 0, 100, height());
    // The boxes move when the width changes, and the cursor is a child widget that must be moved
    // with them.
    refresh();
}

void AuthOtpBoxInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes the focus on showing, so a code can be typed without clicking first.
    m_field->setFocus(Qt::OtherFocusReason);
    refresh();
}

bool AuthOtpBoxInput::eventFilter(QObject *watched, QEvent *event)
{
    // Focus decides which box is current, yet changes no text, so textChanged would miss it. The
    // event is only observed and still reaches the field.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

void AuthOtpBoxInput::mousePressEvent(QMouseEvent *event)
{
    // A tap anywhere focuses the field, its caret after the last digit as the boxes show it.
    m_field->setFocus(Qt::MouseFocusReason);
    m_field->end(false);
    event->accept();
}

AuthResendRow::AuthResendRow(const ColorScheme &scheme, std::function<void()> onResend, QWidget *parent)
    : QWidget(parent), m_scheme(scheme), m_onResend(std::move(onResend))
{
    setObjectName(QStringLiteral("authResendRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    m_prompt = authText(QStringLiteral("Didn't receive a code? "), 13, 400, scheme.onSurfaceVariant, this);
    row->addWidget(m_prompt);
    m_resend = new QPushButton(QStringLiteral("Resend"), this);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    m_resend->setFlat(true);
    QFont f = authTextFont(13, 700);
    f.setUnderline(true);
    m_resend->setFont(f);
    row->addWidget(m_resend);
    m_waiting = authText(QStringLiteral("Resend in "), 13, 400, scheme.onSurfaceVariant, this);
    row->addWidget(m_waiting);
    m_timer = authText(QString(), 13, 700, scheme.primary, this);
    m_timer->setObjectName(QStringLiteral("resendTimer"));
    m_timer->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 8px;")
                               .arg(scheme.primary.name(), authPageWidgetsRgba(withOpacity(scheme.primaryContainer, 0.5))));
    row->addWidget(m_timer);
    row->addStretch(1);
    connect(m_resend, &QPushButton::clicked, this, [this] {
        // The link stays clickable while loading, so the conditions are checked at the time of the
        // click and not by disabling it.
        if (m_canResend && !m_loading && m_onResend)
            m_onResend();
    });
    // Starts in the waiting look, showing 00:00, until the owner passes real values.
    setValues(0, false, false);
}

// Shows either the link or the waiting text with its timer, never both. Loading changes just the
// link's colour and cursor here; the click handler reads the stored flag and ignores clicks
// meanwhile.
void AuthResendRow::setValues(int remainingSeconds, bool canResend, bool loading)
{
    m_canResend = canResend;
    m_loading = loading;
    m_resend->setVisible(canResend);
    m_waiting->setVisible(!canResend);
    m_timer->setVisible(!canResend);
    m_timer->setText(authTimerText(remainingSeconds));
    const QColor linkColor = loading ? m_scheme.onSurfaceVariant : m_scheme.primary;
    m_resend->setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_resend->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 0px; min-height: 0px; }")
                                .arg(linkColor.name()));
}

// Formats as mm:ss and treats negative values as zero: 125 gives 02:05 and 45 gives 00:45. Minutes
// are not carried into hours, so 3600 gives 60:00.
QString authTimerText(int seconds)
{
    seconds = std::max(0, seconds);
    const int m = seconds / 60;
    const int s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (m < 1)
        return QStringLiteral("00:") + ss;
    return QStringLiteral("%1:").arg(m, 2, 10, QLatin1Char('0')) + ss;
}

QWidget *authIconTile(const ColorScheme &scheme, const QString &icon, QWidget *parent)
{
    auto *tile = plainLabel(parent);
    tile->setObjectName(QStringLiteral("authIconTile"));
    tile->setFixedSize(80, 80);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(authIcon(icon, scheme.primary, 38));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(scheme.primaryContainer.name()));
    return tile;
}

QLabel *authText(const QString &text, qreal size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setFont(authTextFont(size, weight));
    // Written with its alpha, so a translucent colour stays translucent in the label.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(authPageWidgetsRgba(color)));
    return label;
}

AuthTextField::AuthTextField(const ColorScheme &scheme, const QString &hint, const QString &icon, QWidget *parent)
    : QWidget(parent), m_scheme(scheme), m_box(new QFrame(this)), m_edit(new QLineEdit(m_box)), m_error(plainLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_box->setObjectName(QStringLiteral("authTextFieldBox"));
    m_boxLayout = new QHBoxLayout(m_box);
    m_boxLayout->setContentsMargins(14, 0, 8, 0);
    m_boxLayout->setSpacing(10);
    auto *iconLabel = plainLabel(m_box);
    iconLabel->setPixmap(authIcon(icon, scheme.onSurfaceVariant, 20));
    iconLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    m_boxLayout->addWidget(iconLabel);
    m_edit->setPlaceholderText(hint);
    m_edit->setFont(authTextFont(15, 400));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px;"
                                         " color: %1; }")
                              .arg(scheme.onSurface.name()));
    // The box keeps its height in short windows; the page scrolls instead.
    m_box->setMinimumHeight(52);
    m_edit->setMinimumHeight(40);
    // The style sheet above colours the typed text; the hint gets its own colour through the
    // palette.
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::PlaceholderText, scheme.onSurfaceVariant);
    m_edit->setPalette(pal);
    m_edit->installEventFilter(this);
    m_boxLayout->addWidget(m_edit, 1);
    column->addWidget(m_box);
    m_error->setObjectName(QStringLiteral("authTextFieldError"));
    m_error->setWordWrap(true);
    m_error->setFont(authTextFont(12, 400));
    m_error->setStyleSheet(QStringLiteral("color: %1; background: transparent; padding-left: 14px;")
                               .arg(scheme.error.name()));
    // A hidden label takes no room in the layout, so the field grows only when validate() has a
    // message to show.
    m_error->hide();
    column->addWidget(m_error);
    updateBox();
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

// The field owns its suffix: the earlier one is deleted, and the layout makes the new one a child
// of the box. Null leaves the field without a suffix.
void AuthTextField::setSuffix(QWidget *suffix)
{
    if (m_suffix)
        delete m_suffix;
    m_suffix = suffix;
    if (suffix)
        m_boxLayout->addWidget(suffix);
}

void AuthTextField::setObscured(bool obscured)
{
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

// Returns true when the text passes, which is also the case when no validator is set. The label's
// text must be set before updateBox(), which reads it to choose the border colour.
bool AuthTextField::validate()
{
    const std::optional<QString> message = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    updateBox();
    return !message;
}

// Removes the message without running the validator; the next validate() can bring it back.
void AuthTextField::clearError()
{
    m_error->clear();
    m_error->hide();
    updateBox();
}

QString AuthTextField::errorText() const
{
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateBox();
    return QWidget::eventFilter(watched, event);
}

void AuthTextField::updateBox()
{
    const QColor fill = m_scheme.isDark ? withOpacity(m_scheme.surfaceContainerHighest, 0.6)
                                        : withOpacity(m_scheme.surface, 0.92);
    QColor border = m_scheme.outlineVariant;
    int borderWidth = 1;
    // The error colour wins over the focus colour, while the width depends on focus alone: a
    // focused field with an error gets a 2px border in the error colour. The test uses the label's
    // text because isVisible() is false as long as the page itself is not shown.
    if (!m_error->text().isEmpty())
        border = m_scheme.error;
    else if (m_edit->hasFocus())
        border = m_scheme.primary;
    if (m_edit->hasFocus())
        borderWidth = 2;
    // The object name limits the rule to the box. QLabel derives from QFrame, so a plain QFrame
    // selector would also give the icon inside a border.
    m_box->setStyleSheet(QStringLiteral("QFrame#authTextFieldBox { background: %1; border: %2px solid %3;"
                                        " border-radius: 14px; }")
                             .arg(authPageWidgetsRgba(fill))
                             .arg(borderWidth)
                             .arg(border.name()));
}

AuthEyeButton::AuthEyeButton(const ColorScheme &scheme, QWidget *parent) : QAbstractButton(parent), m_scheme(scheme)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(28, 28);
    // A click must not take the focus from the line edit, so typing can go on after the text is
    // shown or hidden.
    setFocusPolicy(Qt::NoFocus);
}

// Changes the icon only. The echo mode belongs to AuthTextField::setObscured(), so the owner has
// to call both with the same value.
void AuthEyeButton::setObscured(bool obscured)
{
    m_obscured = obscured;
    update();
}

void AuthEyeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Shows the open eye while the text is hidden and the crossed one while it is readable,
    // centred by (28 - 20) / 2 = 4.
    painter.drawPixmap(4, 4, authIcon(m_obscured ? QStringLiteral("eye") : QStringLiteral("eye_off"),
                                      m_scheme.onSurfaceVariant, 20));
}

// Nests the painted background, a scroll area and a holder inside the page, and returns the
// holder's layout for the caller to fill. The leading stretch pushes the content down; a caller
// that wants it centred adds an equal stretch after it.
QVBoxLayout *buildScrollingPage(QWidget *page, const ColorScheme &scheme, const AuthBackgroundLook &look)
{
    auto *background = new AuthPageBackground(scheme, look, page);
    auto *root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(background);
    auto *backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(background);
    // Lets the holder grow to the width and height of the viewport, which gives the stretch room
    // to work; content that is taller scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport lies on top of the painted background and would cover it with a fill of its
    // own.
    scroll->viewport()->setAutoFillBackground(false);
    backgroundLayout->addWidget(scroll);
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget() turned it on
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 24, 0, 24);
    holderLayout->addStretch(1);
    return holderLayout;
}

} // namespace zv
