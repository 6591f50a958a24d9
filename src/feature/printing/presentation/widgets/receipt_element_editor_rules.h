#pragma once

#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The parts of the element editor, in the order they stand.
enum class ReceiptEditorSection { content, image, alignment, textStyle, lineStyle, qrOptions, imageOptions, customText, remove };

// The sections the editor shows for a kind; `removable` adds "Remove Element".
QList<ReceiptEditorSection> receiptEditorSections(ReceiptElementType type, bool removable);
// A section's title as its header names it ("Text Style"); empty for the remove button.
QString receiptEditorSectionTitle(ReceiptEditorSection section);

// The kinds whose own text is edited in "Content".
bool receiptElementHasInputValue(ReceiptElementType type);
QString receiptInputValueLabel(ReceiptElementType type);
QString receiptInputValueHint(ReceiptElementType type);

// What "Apply" hands back: the typed texts as they are (an empty field is an empty text),
// in `inputValue` for Content kinds and in both `customText` and `inputValue` for custom text.
ReceiptTemplateElement applyReceiptEditorTexts(const ReceiptTemplateElement &working, const QString &contentText,
                                               const QString &customText);

// The extension a copied image keeps: the file name's own, when it is 1 to 5 letters or
// digits; else "png". Only the last path part counts, so "/u/v.1/img" gives "png".
QString receiptImageExtension(const QString &sourcePath);
// "<documents>/zv-console/receipt_images".
QString receiptImagesFolder();
// Copies `sourcePath` into `folder` (made when missing) as "<kind>_<ms>.<ext>"; the copy's
// path, or none when the copy failed. Blocking: run it off the interface thread.
std::optional<QString> persistReceiptImage(const QString &sourcePath, const QString &folder, ReceiptElementType type,
                                           qint64 nowMs);

} // namespace zv
