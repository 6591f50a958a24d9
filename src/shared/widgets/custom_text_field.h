#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zv {

// A labelled form field: the label above an outlined box holding the text (one line, or
// `maxLines` lines), optional prefix and suffix widgets, and the validator's message under
// it after validate(). With a validator the message line keeps its place while empty.
class CustomTextField final : public QWidget {
    Q_OBJECT
public:
    // Returns the message to show, or nothing when the text is acceptable.
    using Validator = std::function<std::optional<QString>(const QString &)>;

    explicit CustomTextField(const QString &label, int maxLines = 1, QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);
    QString text() const;
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setValidator(Validator validator);
    // Input hints for the keyboard type (digits, e-mail, phone ...).
    void setKeyboardType(Qt::InputMethodHints hints);
    // The field takes these widgets.
    void setPrefix(QWidget *prefix);
    void setSuffix(QWidget *suffix);
    void setAutofocus(bool autofocus);
    int maxLines() const { return m_maxLines; }

    // Runs the validator and shows or clears its message; true when the text is acceptable.
    bool validate();
    QString errorText() const;
    // The editor: a QLineEdit for one line, a QPlainTextEdit otherwise.
    QWidget *editor() const;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateBox();

    int m_maxLines;
    QLabel *m_label;
    QFrame *m_box;
    QHBoxLayout *m_boxLayout;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QLabel *m_error;
    bool m_failed = false;
    QPointer<QWidget> m_prefix, m_suffix;
    Validator m_validator;
    bool m_autofocus = false;
    bool m_focused = false;
};

} // namespace zv
