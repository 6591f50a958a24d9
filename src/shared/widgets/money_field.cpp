/*
 * Takes one amount of money as text and reads it by the rule of the current money::Entry. A change
 * of the text, the entry or the caller's refusal runs refreshMessage, which reads the text again
 * and decides what stands under the field. With grouping on, a validator passes each edit through
 * moneyTypedText and puts the rewritten text into the line edit. The validator depends on the
 * currency, so refreshSign replaces it whenever the entry or the grouping changes.
 */
#include "shared/widgets/money_field.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace zv {

namespace {

// Lets the typed text be rewritten at each edit; a refused edit is Invalid, which makes the
// line edit undo it.
class MoneyTypingValidator final : public QValidator {
public:
    MoneyTypingValidator(bool riel, QObject *parent) : QValidator(parent), m_riel(riel) {}

    State validate(QString &input, int &pos) const override
    {
        // The input may still hold separators from the previous pass; moneyTypedText strips them
        // and groups the digits afresh.
        const std::optional<QString> typed = moneyTypedText(input, m_riel);
        if (!typed)
            return Invalid;
        if (*typed != input) {
            input = *typed;
            // After a rewrite the old position may no longer fit the text, so the cursor goes to
            // the end. An unchanged text keeps its cursor.
            pos = int(input.size());
        }
        // Intermediate would make QLineEdit hold back returnPressed, and with it submitted().
        return Acceptable;
    }

private:
    bool m_riel;
};

} // namespace

QString moneyEntryErrorText(money::EntryError error)
{
    switch (error) {
    case money::EntryError::rielDecimal:
        return t("shared_widgets.money.riel_whole");
    case money::EntryError::noRate:
        return t("shared_widgets.money.no_rate");
    case money::EntryError::tooLarge:
        return t("shared_widgets.money.too_large");
    // Leaves the switch for the general text below. Without a default label, compilers can warn
    // when a new enumerator is not handled.
    case money::EntryError::unreadable:
        break;
    }
    return t("shared_widgets.money.unreadable");
}

std::optional<QString> moneyTypedText(const QString &text, bool riel)
{
    static const QRegularExpression notDigitOrPoint(QStringLiteral("[^0-9.]"));
    QString kept = text;
    // In dollars "1,234.567" becomes "1234.567" here, and its fraction is cut to "56" below. A
    // minus sign is dropped like any other character.
    kept.remove(notDigitOrPoint);
    // An empty string, unlike nullopt, is an accepted edit, so the user can clear the field.
    if (kept.isEmpty())
        return QString();
    const QStringList pieces = kept.split(u'.');
    qint64 whole = 0;
    // A text that starts with a point, such as ".5", has an empty first piece and counts as a
    // whole part of 0.
    if (!pieces.first().isEmpty()) {
        bool ok = false;
        whole = pieces.first().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    QString out = money::groupedWhole(whole);
    if (pieces.size() > 1) {
        // Points after the first are dropped by joining the pieces: "1.2.3" has the fraction "23".
        const QString fraction = pieces.mid(1).join(QString());
        out += u'.' + (riel ? fraction : fraction.left(2));
    }
    return out;
}

MoneyField::MoneyField(const money::Entry &entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("moneyField"));
    const AppTheme &theme = AppTheme::current();
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("moneyFieldBox"));
    box->setStyleSheet(QStringLiteral("#moneyFieldBox { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    m_sign = new AmountLabel(box);
    m_sign->setObjectName(QStringLiteral("moneyFieldSign"));
    m_sign->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold;"));
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("moneyFieldInput"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(QStringLiteral("0"));
    m_switch = new QToolButton(box);
    m_switch->setObjectName(QStringLiteral("moneyFieldSwitch"));
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setFocusPolicy(Qt::NoFocus);
    m_switch->hide();

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 2, 4, 2);
    row->addWidget(m_sign);
    row->addWidget(m_edit, 1);
    row->addWidget(m_switch);

    m_message = plainLabel(this);
    m_message->setObjectName(QStringLiteral("moneyFieldMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(theme.field().errorText.font());
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(theme.field().errorBorder.name()));
    m_message->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box);
    layout->addWidget(m_message);

    // textChanged also fires when code sets the text, textEdited only when the user edits it. So
    // setCents refreshes the message but does not emit edited().
    connect(m_edit, &QLineEdit::textChanged, this, &MoneyField::refreshMessage);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { Q_EMIT edited(read()); });
    connect(m_edit, &QLineEdit::returnPressed, this, &MoneyField::submitted);
    connect(m_switch, &QToolButton::clicked, this, &MoneyField::switchClicked);
    refreshSign();
}

MoneyField::~MoneyField() = default;

void MoneyField::setEntry(const money::Entry &entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    refreshSign();
    refreshMessage();
}

void MoneyField::setCents(std::optional<money::Cents> cents)
{
    // m_groups is passed along so that a written amount follows the same grouping setting as a
    // typed one.
    m_edit->setText(cents ? money::entryText(*cents, m_entry, m_groups) : QString());
}

money::EntryRead MoneyField::read() const
{
    return money::readEntry(m_edit->text(), m_entry);
}

void MoneyField::setGroupsWhileTyping(bool on)
{
    m_groups = on;
    // refreshSign also installs or removes the typing validator, which is what the flag changes.
    refreshSign();
}

void MoneyField::setRefusal(const std::optional<QString> &text)
{
    m_refusal = text;
    refreshMessage();
}

QString MoneyField::message() const
{
    // isHidden() looks at the label's own state; isVisible() would be false for a message whose
    // window is not shown yet.
    return m_message->isHidden() ? QString() : m_message->text();
}

void MoneyField::setSwitchVisible(bool on)
{
    m_switch->setVisible(on);
}

void MoneyField::refreshSign()
{
    m_sign->setText(m_entry.riel ? QStringLiteral("\u17DB") : QStringLiteral("$"));
    // Hints only shape an on-screen keyboard and filter nothing, so a point can still reach a riel
    // field and is left to readEntry.
    m_edit->setInputMethodHints(m_entry.riel ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    // The typing rule follows the currency; the old one goes with the edit it was set on.
    const QValidator *old = m_edit->validator();
    m_edit->setValidator(m_groups ? new MoneyTypingValidator(m_entry.riel, m_edit) : nullptr);
    // setValidator does not delete the validator it replaces. Without this line each switch would
    // leave one more child on the line edit; deleting null is harmless.
    delete old;
}

void MoneyField::refreshMessage()
{
    const money::EntryRead now = read();
    // An error in the text wins over the caller's refusal, which stays stored and shows again once
    // the text can be read.
    const std::optional<QString> text = now.error ? std::optional<QString>(moneyEntryErrorText(*now.error)) : m_refusal;
    m_message->setText(text.value_or(QString()));
    m_message->setVisible(text.has_value());
}

} // namespace zv
