/*
 * Restricts typing to a plain decimal amount and passes each readable edit to the owner's
 * callback.
 */
#include "feature/pos/presentation/widgets/plain_amount_entry.h"

#include <QRegularExpressionValidator>

namespace zv {

PlainAmountEntry::PlainAmountEntry(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d*\.?\d{0,2})")), this));
    setPlaceholderText(QStringLiteral("0.00"));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_onChanged)
            return;
        if (text.trimmed().isEmpty()) {
            m_onChanged(0.0);
            return;
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok)
            m_onChanged(value);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit)
            m_onSubmit();
    });
}

} // namespace zv
