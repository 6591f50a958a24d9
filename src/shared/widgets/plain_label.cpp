/*
 * Makes labels and tooltips that show text literally, without reading tags in it. The plainLabel
 * overloads all end in the one that takes a PlainLook, which applies the look and then sets the
 * text.
 */
#include "shared/widgets/plain_label.h"

#include <QLabel>
#include <QPalette>
#include <QTextDocument>

namespace zv {

// Changes only what the look names: an unset role, colour or weight and a false `wrap` leave the
// label as it is.
void applyPlainLook(QLabel *label, const PlainLook &look)
{
    label->setTextFormat(Qt::PlainText);
    if (look.role || look.weight > 0) {
        // The weight goes on top of the role's font, or of the label's own font without a role.
        QFont font = look.role ? AppTheme::current().font(*look.role) : label->font();
        if (look.weight > 0)
            font.setWeight(QFont::Weight(look.weight));
        label->setFont(font);
    }
    if (look.colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *look.colour);
        palette.setColor(QPalette::Text, *look.colour);
        label->setPalette(palette);
    }
    if (look.wrap)
        label->setWordWrap(true);
}

QLabel *plainLabel(const QString &text, const PlainLook &look, QWidget *parent)
{
    auto *label = new QLabel(parent);
    applyPlainLook(label, look);
    label->setText(text);
    return label;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    return plainLabel(text, PlainLook{}, parent);
}

QLabel *plainLabel(QWidget *parent)
{
    return plainLabel(QString(), PlainLook{}, parent);
}

QLabel *plainLabel(const QString &text, TextRole role, QWidget *parent)
{
    return plainLabel(text, PlainLook{role, std::nullopt, 0, false}, parent);
}

// Text that looks like markup is converted to rich text with its tags escaped, so "<b>Tea</b>"
// appears with its brackets.
QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace zv
