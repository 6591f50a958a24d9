#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace zv {

// The rule of a plain number typed into a field: a count, a rate, a sort order, a fee. Money
// typed in dollars or riel has its own field.
struct NumberRule {
    double minimum = 0;
    double maximum = 1e12;
    bool wholeOnly = false;
    // An empty field is refused; otherwise it reads as no number and passes.
    bool required = true;
};

// What a typed text reads as under a rule: the number, or the message that refuses it.
struct NumberReading {
    std::optional<double> value;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
// Blanks around the number are allowed, and Khmer or Arabic-Indic digits; a letter, a second
// point or a sign where none belongs refuses the whole text, as does a number out of range.
NumberReading readNumber(const QString &typed, const NumberRule &rule);

// Puts a rule on a one-line field: check() shows the message under the field (after `under`
// when given, the box that holds the field, say) and clears it once the text reads again; while
// a message shows, every edit checks again, so a corrected field loses it at once.
class NumberFieldCheck final : public QObject {
    Q_OBJECT
public:
    NumberFieldCheck(QLineEdit *field, NumberRule rule, QWidget *under = nullptr);

    // Shows or clears the message; the reading of the text.
    NumberReading check();
    QLineEdit *field() const { return m_field; }
    QLabel *message() const { return m_message; }
    const NumberRule &rule() const { return m_rule; }

private:
    QPointer<QLineEdit> m_field;
    QPointer<QLabel> m_message;
    NumberRule m_rule;
};

// Checks every field of a form (each shows or clears its message); when any is refused, the
// first refused field is scrolled into view and takes the focus. True when all read.
bool checkNumberFields(const QList<NumberFieldCheck *> &checks);

} // namespace zv
