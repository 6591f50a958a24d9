/*
 * Builds a form field from a label, an outlined box around an editor, and a message line. The
 * editor is a line edit or a plain text edit, chosen once in the constructor, and the accessors
 * hide which one it is. Text changes from either editor leave through one signal, which also
 * repeats the validation while a message is showing. Failure, focus and the enabled state come
 * together in updateBox(), which has to run after a change in one of them to restyle the box and
 * label.
 */
#include "shared/widgets/custom_text_field.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {
constexpr int kRadius = 8;
constexpr int kPadH = 16;
constexpr int kPadV = 12;
} // namespace

// The line count is raised to at least 1, so 0 or a negative number gives a single-line field. The
// members set in the initialiser list are parented to this widget, which deletes them.
CustomTextField::CustomTextField(const QString &label, int maxLines, QWidget *parent)
    : QWidget(parent), m_maxLines(std::max(1, maxLines)), m_label(plainLabel(label, this)), m_box(new QFrame(this)),
      m_error(plainLabel(this))
{
    setObjectName(QStringLiteral("customTextField"));
    const AppTheme &theme = AppTheme::current();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label->setObjectName(QStringLiteral("customTextFieldLabel"));
    m_label->setFont(theme.field().label.withSize(13).font());
    // A field labelled by its page takes no empty line above its box.
    m_label->setHidden(label.isEmpty());
    column->addWidget(m_label);

    m_box->setObjectName(QStringLiteral("customTextFieldBox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_boxLayout = new QHBoxLayout(m_box);
    m_boxLayout->setSpacing(8);
    column->addWidget(m_box);

    const QString editorSheet = QStringLiteral("background: transparent; border: none; padding: 0px; color: %1;")
                                    .arg(theme.scheme().onSurface.name());
    QWidget *editor = nullptr;
    if (m_maxLines == 1) {
        m_line = new QLineEdit(m_box);
        m_line->setObjectName(QStringLiteral("customTextFieldInput"));
        m_line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(editorSheet));
        connect(m_line, &QLineEdit::textChanged, this, &CustomTextField::textChanged);
        editor = m_line;
    } else {
        m_multi = new QPlainTextEdit(m_box);
        m_multi->setObjectName(QStringLiteral("customTextFieldInput"));
        m_multi->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(editorSheet));
        // The document margin would add to the padding of the box and set multi-line text further
        // in than single-line text.
        m_multi->document()->setDocumentMargin(0);
        // Tab moves to the next field of the form instead of putting a tab character into the
        // text.
        m_multi->setTabChangesFocus(true);
        // The font is set before the height is measured, because the line spacing comes from it.
        // With a spacing of 18 and 3 lines the editor is 18 * 3 + 4 = 58 high.
        m_multi->setFont(theme.text(TextRole::bodyLarge).withSize(15).font());
        const int lineHeight = m_multi->fontMetrics().lineSpacing();
        m_multi->setFixedHeight(lineHeight * m_maxLines + 4);
        // The signal of QPlainTextEdit carries no text, so the text is read here to match the
        // signal of the single-line case.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textChanged(m_multi->toPlainText()); });
        editor = m_multi;
    }
    editor->setFont(theme.text(TextRole::bodyLarge).withSize(15).font());
    // The frame is drawn by the box and not by the editor, so the editor's focus changes have to
    // be watched from here.
    editor->installEventFilter(this);
    m_boxLayout->addWidget(editor, 1);

    m_error->setObjectName(QStringLiteral("customTextFieldError"));
    m_error->setTextFormat(Qt::PlainText);
    // A message shown goes as soon as the text is corrected, and changes while it is not.
    connect(this, &CustomTextField::textChanged, this, [this] {
        if (m_failed)
            validate();
    });
    m_error->setWordWrap(true);
    m_error->setFont(theme.field().errorText.font());
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.field().errorBorder.name()));
    m_error->hide();
    column->addWidget(m_error);
    // The box gets its first margins, border and label colour here; until this call they are not
    // set.
    updateBox();
}

QString CustomTextField::label() const
{
    return m_label->text();
}

void CustomTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setHidden(label.isEmpty());
}

QString CustomTextField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

// Setting a different text makes the editor report a change as typing does, so textChanged is sent
// and a failed field is validated again.
void CustomTextField::setText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void CustomTextField::setHint(const QString &hint)
{
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_multi->setPlaceholderText(hint);
}

void CustomTextField::setValidator(Validator validator)
{
    m_validator = std::move(validator);
    // A field that can be refused keeps the room of its message line, so that neither it nor
    // the fields under it move as the message comes and goes.
    if (m_validator) {
        // The reserved room is one line high, so wrapping is turned off; validate() puts a message
        // too wide for it into the tip.
        m_error->setWordWrap(false);
        m_error->setFixedHeight(m_error->fontMetrics().lineSpacing() + 2);
        m_error->show();
    }
}

void CustomTextField::setKeyboardType(Qt::InputMethodHints hints)
{
    editor()->setInputMethodHints(hints);
}

// The field owns its prefix: the previous one is deleted here, and null just removes it. Index 0
// places the new one in front of the editor.
void CustomTextField::setPrefix(QWidget *prefix)
{
    delete m_prefix;
    m_prefix = prefix;
    if (prefix) {
        prefix->setParent(m_box);
        m_boxLayout->insertWidget(0, prefix);
        prefix->show();
    }
}

// Works as setPrefix() does, but the new widget is appended and so stands after the editor, which
// takes the spare width.
void CustomTextField::setSuffix(QWidget *suffix)
{
    delete m_suffix;
    m_suffix = suffix;
    if (suffix) {
        suffix->setParent(m_box);
        m_boxLayout->addWidget(suffix);
        suffix->show();
    }
}

void CustomTextField::setAutofocus(bool autofocus)
{
    m_autofocus = autofocus;
}

// One of the two pointers is set in the constructor and the other stays null, so the result is not
// null and does not change during the field's life.
QWidget *CustomTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

bool CustomTextField::validate()
{
    std::optional<QString> message;
    if (m_validator)
        message = m_validator(text());
    // An empty message counts as acceptance, just like no message, so a field is not marked as
    // failed without a text to show.
    const bool failed = message.has_value() && !message->isEmpty();
    m_failed = failed;
    m_error->setText(failed ? *message : QString());
    // A tip that looks like markup is rendered as rich text by Qt, so the message is escaped to
    // appear as written. It is given only when the message is wider than its line.
    m_error->setToolTip(failed && m_error->fontMetrics().horizontalAdvance(*message) > m_error->width()
                            ? message->toHtmlEscaped()
                            : QString());
    // With a validator the line stays visible even when empty, to hold its place. Without one
    // nothing can fail, so this hides the line.
    if (!m_validator)
        m_error->setVisible(failed);
    updateBox();
    return !failed;
}

QString CustomTextField::errorText() const
{
    return m_failed ? m_error->text() : QString();
}

// Only notes the focus and restyles the box; the event then goes on to the editor as usual.
bool CustomTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        updateBox();
    }
    return QWidget::eventFilter(watched, event);
}

// The request is used up by the first show, so showing the page again does not pull the focus
// back. The focus is set from the event loop, after the current show has been handled, and the
// guarded pointer covers an editor deleted before then.
void CustomTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_autofocus) {
        m_autofocus = false;
        QTimer::singleShot(0, editor(), [e = QPointer<QWidget>(editor())] {
            if (e)
                e->setFocus(Qt::OtherFocusReason);
        });
    }
}

void CustomTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateBox();
}

// Disabled wins over failed, and failed over focused, in choosing the border. A border of 1 leaves
// margins of 15 and 11, one of 2 leaves 14 and 10, so border and margin together stay at 16 and
// 12.
void CustomTextField::updateBox()
{
    const AppTheme &theme = AppTheme::current();
    const FieldStyle &f = theme.field();
    const bool error = m_failed;
    QColor border = f.border;
    int width = 1;
    if (!isEnabled()) {
        border = f.disabledBorder;
    } else if (error) {
        border = f.errorBorder;
        width = m_focused ? 2 : 1;
    } else if (m_focused) {
        border = f.focusedBorder;
        width = 2;
    }
    // The padding shrinks as the border grows, so the text does not move.
    m_boxLayout->setContentsMargins(kPadH - width, kPadV - width, kPadH - width, kPadV - width);
    m_box->setStyleSheet(QStringLiteral("QFrame#customTextFieldBox { background: %1; border: %2px solid %3;"
                                        " border-radius: %4px; }")
                             .arg(f.fill.name(QColor::HexArgb))
                             .arg(width)
                             .arg(border.name(QColor::HexArgb))
                             .arg(kRadius));
    // A failed field keeps the error colour on its label even while focused; the floating label
    // colour is for focus without an error.
    const TextStyle label = m_focused && !error ? f.floatingLabel.withSize(13) : f.label.withSize(13);
    QColor labelColor = error ? f.errorBorder : label.color;
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(labelColor.name(QColor::HexArgb)));
}

} // namespace zv
