/*
 * A modal dialog that edits the quantity and optional variant of one transfer line and hands the
 * result to a callback. An existing line only fills the fields; save() builds a fresh item from
 * the product id and what is typed. Save and Return both lead to save(), which checks the
 * quantity, closes the dialog and then reports the item, at most once. Cancelling reports nothing.
 */
#include "feature/inventory/presentation/widgets/stock_transfer_item_editor.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zv {

// Accepts ASCII digits with an optional plus sign, blanks around them ignored: " +7 " gives 7,
// while "-3", "2.5" and "1 000" give none.
std::optional<int> stockTransferQuantity(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\+?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // The pattern does not limit length, so toInt() catches overflow: 2147483648 has the right
    // form but does not fit an int. Zero also passes the pattern and is turned away here.
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

StockTransferItemEditor::StockTransferItemEditor(std::optional<StockTransferItem> line, QString productId,
                                                 const QString &sku, const QString &displayName,
                                                 std::function<void(const StockTransferItem &)> onSaved,
                                                 QWidget *parent)
    : QDialog(parent), m_productId(std::move(productId)), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("stockTransferItemEditor"));
    // The dialog deletes itself once closed, so it must be created with new, and callers should
    // not keep a bare pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title = displayName.isEmpty() ? QStringLiteral("Item") : displayName;
    setWindowTitle(title);
    setMinimumWidth(340);

    auto *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("stockTransferEditorTitle"));
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.15);
    heading->setFont(bold);

    // A new line starts at 1, the smallest quantity the field check accepts.
    m_quantity = new QLineEdit(line ? QString::number(line->quantity) : QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("stockTransferEditorQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_quantity->setMinimumHeight(40);
    m_variant = new QLineEdit(line && line->productVariantId ? line->productVariantId->trimmed() : QString(), this);
    m_variant->setObjectName(QStringLiteral("stockTransferEditorVariant"));
    m_variant->setMinimumHeight(40);

    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("stockTransferEditorCancel"));
    // The action role does not accept the dialog by itself; closing is left to save(), so an
    // invalid quantity keeps the dialog open.
    auto *saveButton = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("stockTransferEditorSave"));
    saveButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(8);
    column->addWidget(heading);
    // A blank SKU gets no label at all, which avoids an empty gap under the title.
    if (!sku.trimmed().isEmpty()) {
        auto *skuLabel = plainLabel(sku.trimmed(), this);
        skuLabel->setObjectName(QStringLiteral("stockTransferEditorSku"));
        QFont small = skuLabel->font();
        small = scaledFont(small, 0.9);
        skuLabel->setFont(small);
        skuLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
        column->addWidget(skuLabel);
    }
    column->addSpacing(6);
    column->addWidget(plainLabel(QStringLiteral("Quantity"), this));
    column->addWidget(m_quantity);
    // A quantity of at least one whole unit; anything else says why under the field.
    m_quantityCheck = new NumberFieldCheck(m_quantity, numberRule(NumberKind::quantity).atLeast(1));
    column->addWidget(plainLabel(QStringLiteral("Product Variant ID (optional)"), this));
    column->addWidget(m_variant);
    column->addSpacing(6);
    column->addWidget(buttons);
    for (QLineEdit *field : {m_quantity, m_variant})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
}

StockTransferItemEditor::~StockTransferItemEditor() = default;

void StockTransferItemEditor::save()
{
    // Shows the reason under the field when the quantity is refused, and leaves the dialog open.
    if (!checkNumberFields({m_quantityCheck}))
        return;
    // The check gives the message and this gives the int; the text has to pass both before
    // anything is saved.
    const std::optional<int> quantity = stockTransferQuantity(m_quantity->text());
    if (!quantity)
        return;
    StockTransferItem item;
    item.productId = m_productId;
    item.quantity = *quantity;
    const QString variant = m_variant->text().trimmed();
    // A blank field leaves the variant unset rather than storing an empty string.
    if (!variant.isEmpty())
        item.productVariantId = variant;
    // Taken once: a second Return before the dialog is gone saves nothing more.
    const auto onSaved = m_onSaved;
    // Emptied before accept(), so a save() that runs again during or after closing finds no
    // callback.
    m_onSaved = nullptr;
    // Closes first, so the host's callback runs with the dialog already hidden. From here only the
    // local copies are used, so the callback does not depend on the dialog's members.
    accept();
    if (onSaved)
        onSaved(item);
}

} // namespace zv
