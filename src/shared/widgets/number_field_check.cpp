/*
 * Reads typed text as numbers, versions or digit codes, and shows a refusal beneath the field it
 * came from. readNumber turns text and a rule into a value or a message; NumberFieldCheck ties
 * that to a QLineEdit, setting its "error" property and filling a message label. The functions at
 * the end run several checks together and move the focus to a refused field. A reading is ok when
 * its problem is empty, so a refusal has to carry text.
 */
#include "shared/widgets/number_field_check.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/plain_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Takes the translation when the key exists. Otherwise it fills the placeholders of the English
// fallback itself: "Enter {min} or more" with min 1 gives "Enter 1 or more".
QString numberText(const char *key, const char *fallback, std::initializer_list<TrArg> args = {})
{
    const QString k = QString::fromLatin1(key);
    if (Translator::instance().has(k))
        return t(k, args);
    QString text = QString::fromUtf8(fallback);
    for (const TrArg &arg : args)
        text.replace(u'{' + arg.name + u'}', arg.value.toString());
    return text;
}

// The 'f' format keeps small bounds free of an exponent: 0.000001 is shown as such and not as
// 1e-06.
QString shown(double value)
{
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Khmer and Arabic-Indic digits as the Latin ones.
QString latinDigits(const QString &text)
{
    // Characters are swapped one for one, so the length stays the same, which readCode relies on.
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x17E0 && u <= 0x17E9)
            c = QChar(u'0' + (u - 0x17E0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

// The layout, at any depth under `root`, that holds `widget`, and its place there.
QBoxLayout *boxHolding(QLayout *root, QWidget *widget, int *index)
{
    if (!root)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem *item = root->itemAt(i);
        if (item->widget() == widget) {
            // A widget found directly in a grid or another layout that is no box ends the search
            // with null, since there is no "next place" to insert at. `index` is written only on
            // success.
            if (auto *box = qobject_cast<QBoxLayout *>(root)) {
                *index = i;
                return box;
            }
            return nullptr;
        }
        // An item that is no layout passes null here, which the check at the top answers. Layouts
        // of child widgets are not entered.
        if (QBoxLayout *inner = boxHolding(item->layout(), widget, index))
            return inner;
    }
    return nullptr;
}

} // namespace

NumberRule numberRule(NumberKind kind, bool required)
{
    NumberRule rule;
    // Kept for a kind that matches no case; the cases below replace the whole rule and so pass
    // `required` again.
    rule.required = required;
    switch (kind) {
    case NumberKind::money:
        rule = {0, 10'000'000, false, required, 2};
        break;
    case NumberKind::quantity:
    case NumberKind::count:
        // The decimals left out here fall back to -1, no limit; wholeOnly already refuses a
        // fraction.
        rule = {0, 1'000'000, true, required};
        break;
    case NumberKind::coins:
        rule = {0, 100'000'000, true, required};
        break;
    case NumberKind::percent:
        rule = {0, 100, false, required, 2};
        break;
    case NumberKind::port:
        rule = {1, 65535, true, required};
        break;
    case NumberKind::rate:
        // The bounds are inclusive, so "above 0" is written as the smallest positive number that
        // six decimals can express.
        rule = {0.000001, 100'000, false, required, 6};
        break;
    }
    return rule;
}

VersionReading readVersion(const QString &typed)
{
    const QString text = latinDigits(typed.trimmed());
    // Five digits at most keep a part within 99999, so toInt below cannot overflow.
    static const QRegularExpression version(QStringLiteral(R"(^\d{1,5}(\.\d{1,5}){0,3}$)"));
    VersionReading reading;
    if (text.isEmpty()) {
        reading.problem = numberText("shared_widgets.number.version_required", "Enter a version such as 1.4.2");
        return reading;
    }
    if (!version.match(text).hasMatch()) {
        reading.problem = numberText("shared_widgets.number.version", "Enter a version such as 1.4.2, digits and points only");
        return reading;
    }
    for (const QString &part : text.split(u'.'))
        reading.parts.append(part.toInt());
    return reading;
}

// Compares part by part as numbers, so 1.10 is newer than 1.9, which a text comparison would get
// wrong.
int compareVersions(const QList<int> &a, const QList<int> &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // value(i) gives 0 past the end of the shorter list, so 1.4 equals 1.4.0.
        const int x = a.value(i), y = b.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString notAboveProblem(const QString &otherLabel)
{
    return numberText("shared_widgets.number.not_above", "Must not be below {other}", {{"other", otherLabel}});
}

QString endAfterStartProblem()
{
    return numberText("shared_widgets.number.end_after_start", "The end must be after the start");
}

// The steps run from form to size: empty, unreadable, too many decimals, out of range. The first
// that fails picks the message, so the later ones can count on well-formed text.
NumberReading readNumber(const QString &typed, const NumberRule &rule)
{
    // Blanks and "," between groups of three digits are read as the money fields read them.
    const QString latin = latinDigits(typed.trimmed());
    const std::optional<QString> plain = money::typedNumberText(latin);
    // Without a usable result the Latin text goes on as typed, so that the patterns below decide
    // on it and its message.
    const QString text = plain && !plain->isEmpty() ? *plain : latin;
    if (text.isEmpty()) {
        if (!rule.required)
            return {};
        return {std::nullopt, numberText("shared_widgets.number.required", "Enter a number")};
    }
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!(rule.wholeOnly ? whole : decimal).match(text).hasMatch()) {
        // Tells a fraction from nonsense: under a whole-number rule "2.5" asks for a whole number,
        // while "2x" is unreadable.
        if (rule.wholeOnly && decimal.match(text).hasMatch())
            return {std::nullopt, numberText("shared_widgets.number.whole", "Enter a whole number")};
        return {std::nullopt, numberText("shared_widgets.number.unreadable", "Enter a number, digits only")};
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Digits past what a double holds are still a number: too large (or too small), not unreadable.
    if (!ok || !std::isfinite(value)) {
        // Counts the digits before the point without sign and leading zeros. A 400-digit number
        // overflows the double, has more than 15 digits and gets the range message; with a minus
        // sign it gets the one for the minimum.
        QString digits = text.section(u'.', 0, 0);
        const bool negative = digits.startsWith(u'-');
        digits.remove(u'-').remove(u'+');
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits.size() > 15)
            return negative ? NumberReading{std::nullopt, numberText("shared_widgets.number.below", "Enter {min} or more",
                                                                     {{"min", shown(rule.minimum)}})}
                            : NumberReading{std::nullopt, numberText("shared_widgets.number.above", "Enter {max} or less",
                                                                     {{"max", shown(rule.maximum)}})};
    }
    if (!ok || !std::isfinite(value))
        return {std::nullopt, numberText("shared_widgets.number.unreadable", "Enter a number, digits only")};
    if (rule.decimals >= 0) {
        const qsizetype point = text.indexOf(u'.');
        // What follows the allowed decimals may only be zeros. With two decimals "1.250" leaves
        // "0" and passes, "1.255" leaves "5" and is refused. The text is examined because a double
        // does not hold such fractions exactly.
        const QString beyond = point < 0 ? QString() : text.mid(point + 1 + rule.decimals);
        if (std::any_of(beyond.cbegin(), beyond.cend(), [](QChar c) { return c != u'0'; }))
            return {std::nullopt, numberText("shared_widgets.number.decimals", "Enter at most {n} decimals",
                                             {{"n", QString::number(rule.decimals)}})};
    }
    if (value < rule.minimum)
        return {std::nullopt, numberText("shared_widgets.number.below", "Enter {min} or more", {{"min", shown(rule.minimum)}})};
    if (value > rule.maximum)
        return {std::nullopt, numberText("shared_widgets.number.above", "Enter {max} or less", {{"max", shown(rule.maximum)}})};
    return {value, {}};
}

// Returns text and not a number, so " 0042 " with length 4 stays "0042", while "42" gives none.
std::optional<QString> readCode(const QString &typed, int length)
{
    const QString text = latinDigits(typed.trimmed());
    if (text.size() != length)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text;
}

// The field is the parent, so the check dies with it and needs no delete. `field` must not be
// null, and its object name has to be set beforehand, as the message's name is derived from it
// here.
NumberFieldCheck::NumberFieldCheck(QLineEdit *field, NumberRule rule, QWidget *under)
    : QObject(field), m_field(field), m_rule(rule)
{
    QWidget *anchor = under ? under : field;
    auto *message = plainLabel(QString());
    message->setObjectName(field->objectName() + QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    const TextStyle style = AppTheme::current().field().errorText;
    message->setFont(style.font());
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, style.color);
    message->setPalette(palette);
    // An explicit hide keeps the label from appearing when its parent is shown.
    message->hide();
    int index = -1;
    // The anchor has to be in its layout by now: the search happens once, and a field laid out
    // later leaves the message outside any box.
    QBoxLayout *box = anchor->parentWidget() ? boxHolding(anchor->parentWidget()->layout(), anchor, &index) : nullptr;
    if (box) {
        box->insertWidget(index + 1, message);
    } else {
        // No box to stand in: the message lies just under the field, over what follows.
        message->setParent(anchor->parentWidget());
    }
    m_message = message;
    // textEdited fires for typing and not for setText, so a text set by code keeps an old message
    // until the next check(). A field without a message stays quiet while the user types.
    connect(field, &QLineEdit::textEdited, this, [this] {
        // Asks whether the label would show with its parent, which also holds while the parent
        // itself is hidden.
        if (m_message && m_message->isVisibleTo(m_message->parentWidget()))
            check();
    });
}

NumberReading NumberFieldCheck::check()
{
    // Once the field is gone the reading is the default one: ok, and without a value.
    const NumberReading reading = m_field ? readNumber(m_field->text(), m_rule) : NumberReading{};
    if (m_field)
        m_field->setProperty("error", !reading.ok());
    if (m_field) {
        // The error look comes from the style sheet, which reads the property when polished.
        m_field->style()->unpolish(m_field);
        m_field->style()->polish(m_field);
    }
    if (m_message) {
        m_message->setText(reading.problem);
        m_message->setVisible(!reading.ok());
    }
    return reading;
}

// Marks the field without reading its text. As the message is now visible, the next edit of this
// field runs check(), which knows only the field's own rule; a rule between two fields has to be
// tested again by the caller.
void NumberFieldCheck::refuse(const QString &problem)
{
    if (m_field) {
        m_field->setProperty("error", true);
        m_field->style()->unpolish(m_field);
        m_field->style()->polish(m_field);
    }
    if (m_message) {
        m_message->setText(problem);
        m_message->setVisible(true);
    }
}

bool checkNotAbove(NumberFieldCheck *low, NumberFieldCheck *high, const QString &problem)
{
    if (!low || !high)
        return true;
    // Both are checked before either result is used, so both fields show their own messages. This
    // also has to come before refuse(), since check() would clear that message.
    const NumberReading a = low->check();
    const NumberReading b = high->check();
    if (!a.ok() || !b.ok())
        return false;
    // An optional field left empty has no value and passes. Equal values pass too; 5 against 3 is
    // refused at `high`.
    if (a.value && b.value && *a.value > *b.value) {
        high->refuse(problem);
        if (high->field())
            high->field()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool checkNumberFields(const QList<NumberFieldCheck *> &checks)
{
    NumberFieldCheck *first = nullptr;
    // check() stands before !first in the condition on purpose: the other way round, fields after
    // the first refused one would not be checked and would keep stale messages.
    for (NumberFieldCheck *check : checks)
        if (check && !check->check().ok() && !first)
            first = check;
    if (!first || !first->field())
        return !first;
    QLineEdit *field = first->field();
    // Stops at the nearest scroll area around the field; areas further out are not scrolled.
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(field, 24, 48);
            break;
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace zv
