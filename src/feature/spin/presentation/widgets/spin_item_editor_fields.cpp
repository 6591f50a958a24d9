/*
 * Makes the captions, hints, fields and affixes of the item editor's form, and the style sheet of
 * its chips. The functions keep no state, and colours are read when a function is called, so a
 * style string made earlier keeps the old theme's colours.
 */
#include "feature/spin/presentation/widgets/spin_item_editor_fields.h"

#include "core/theme/app_theme.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zv {

QLabel *spinSheetAffix(const QString &text, QWidget *parent)
{
    auto *label = spinText(text, 15, false, parent, spinMutedText());
    // Lets a click on the affix pass through to the widget beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

CustomTextField *spinSheetField(const QString &name, const QString &label, const QString &text, QWidget *parent)
{
    auto *field = new CustomTextField(label, 1, parent);
    field->setObjectName(name);
    // The text is set before the caller can connect to textChanged, so filling a field does not
    // write back into the item.
    field->setText(text);
    spinDec(field);
    return field;
}

QLabel *spinSheetHint(const QString &text, QWidget *parent)
{
    auto *hint = spinText(text, 12, false, parent, spinMutedText());
    // The form does not scroll sideways, so a long hint has to wrap.
    hint->setWordWrap(true);
    return hint;
}

QWidget *spinSheetCaption(const QString &text, QWidget *parent, const QString &icon)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    if (!icon.isEmpty()) {
        auto *glyph = plainLabel(row);
        glyph->setPixmap(SvgIcon::pixmap(icon, spinPrimary(), 18, row->devicePixelRatioF()));
        layout->addWidget(glyph);
    }
    layout->addWidget(spinText(text, 14, true, row), 1);
    return row;
}

QString spinSheetChipStyle()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    // HexArgb keeps the container colour's transparency, which a plain name() would drop.
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px; background: %2; color: %3; }"
                          "QPushButton:checked { background: %4; border-color: %5; color: %5; font-weight: bold; }")
        .arg(scheme.outlineVariant.name(), scheme.surface.name(), scheme.onSurface.name(),
             spinPrimaryContainer().name(QColor::HexArgb), spinPrimary().name());
}

} // namespace zv
