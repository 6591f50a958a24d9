#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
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
    // The most decimals a number may have (money: 2); below 0, any.
    int decimals = -1;

    // The same rule with its lower bound moved (a count of 1 or more, a weight above 0).
    NumberRule atLeast(double lowest) const
    {
        NumberRule out = *this;
        out.minimum = lowest;
        return out;
    }
};

// What a field's number means; each kind has its sign, its fraction and its sane upper bound.
enum class NumberKind {
    money,    // dollars to the cent, 0 to 10,000,000
    quantity, // whole units of stock, 0 to 1,000,000
    count,    // a whole count (a limit, a number of spins, days, a threshold), 0 to 1,000,000
    coins,    // whole coins, 0 to 100,000,000
    percent,  // 0 to 100, two decimals
    port,     // a TCP port, 1 to 65535
    rate,     // riel per dollar, above 0 up to 100,000
};
// The rule of a kind, refusing an empty field unless `required` is false.
NumberRule numberRule(NumberKind kind, bool required = true);

// An application version as typed: "1.4.2" (one to four whole parts). None with the message that
// refuses it.
struct VersionReading {
    QList<int> parts;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
VersionReading readVersion(const QString &typed);
// -1, 0 or 1 as `a` is older than, the same as or newer than `b` (missing parts count as 0).
int compareVersions(const QList<int> &a, const QList<int> &b);

// "Must be {min} or less than {max}"-like messages for rules between two fields.
QString notAboveProblem(const QString &otherLabel);
QString endAfterStartProblem();

// What a typed text reads as under a rule: the number, or the message that refuses it.
struct NumberReading {
    std::optional<double> value;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
// Blanks around the number are allowed, and Khmer or Arabic-Indic digits; a letter, a second
// point or a sign where none belongs refuses the whole text, as does a number out of range.
NumberReading readNumber(const QString &typed, const NumberRule &rule);

// A code typed in digits (a one-time code): exactly `length` digits, blanks around allowed,
// Khmer or Arabic-Indic digits read as Latin, leading zeros kept. None for anything else.
std::optional<QString> readCode(const QString &typed, int length);

// Puts a rule on a one-line field: check() shows the message under the field (after `under`
// when given, the box that holds the field, say) and clears it once the text reads again; while
// a message shows, every edit checks again, so a corrected field loses it at once.
class NumberFieldCheck final : public QObject {
    Q_OBJECT
public:
    NumberFieldCheck(QLineEdit *field, NumberRule rule, QWidget *under = nullptr);

    // Shows or clears the message; the reading of the text.
    NumberReading check();
    // Shows a refusal that comes from another field (a minimum above its maximum); cleared by the
    // next check.
    void refuse(const QString &problem);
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
// Both fields read and `low` is not above `high`; otherwise `high` shows `problem` (when both
// read) and, like a refused field, is brought into view. True when the pair holds.
bool checkNotAbove(NumberFieldCheck *low, NumberFieldCheck *high, const QString &problem);

} // namespace zv
