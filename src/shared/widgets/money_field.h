#pragma once

#include "core/utils/money.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zv {

// The message under a money field for a text it cannot read.
QString moneyEntryErrorText(money::EntryError error);

// What a typed amount becomes while it is typed: thousands grouped, dollars cut to two decimals
// (a trailing point kept), riel keeping what follows a point so that the field can refuse it
// rather than read 74.37 as 7437. None when the whole part does not fit 64 bits.
std::optional<QString> moneyTypedText(const QString &text, bool riel);

// One money input: the sign of the currency it takes before the text, an optional currency
// switch after it, and under it the refusal of a text it cannot read (or the caller's own, such
// as a price that must be above 0). Amounts are read and written by the money entry rule.
class MoneyField final : public QWidget {
    Q_OBJECT
public:
    explicit MoneyField(const money::Entry &entry, QWidget *parent = nullptr);
    ~MoneyField() override;

    const money::Entry &entry() const { return m_entry; }
    // Takes amounts by another rule from now on; the sign follows, the text is kept.
    void setEntry(const money::Entry &entry);
    // Rewrites the text for an amount; empty for none.
    void setCents(std::optional<money::Cents> cents);
    // The text as typed, read once.
    money::EntryRead read() const;
    // Groups thousands (and cuts what cannot be money) while the user types.
    void setGroupsWhileTyping(bool on);
    // A refusal of the caller's own, shown while no unreadable text is refused; none clears it.
    void setRefusal(const std::optional<QString> &text);
    // The refusal shown under the field; empty when none.
    QString message() const;

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *switchButton() const { return m_switch; }
    void setSwitchVisible(bool on);

Q_SIGNALS:
    // Each edit by the user, read once.
    void edited(const zv::money::EntryRead &read);
    void switchClicked();
    void submitted();

private:
    void refreshSign();
    void refreshMessage();

    money::Entry m_entry;
    std::optional<QString> m_refusal;
    QLabel *m_sign = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_switch = nullptr;
    QLabel *m_message = nullptr;
    bool m_groups = false;
};

} // namespace zv
