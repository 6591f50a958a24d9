/*
 * Decides, without touching any widget, what the editor of a receipt element offers and what
 * becomes of its input. The element's kind picks the sections and their wording, and the check
 * that grants a Content field also decides whether the typed text is stored, so field and result
 * stay in step. The image functions turn a picked file into a copy with a name of its own. No
 * state is held between calls, so everything a result depends on comes in as an argument or from
 * the system.
 */
#include "feature/printing/presentation/widgets/receipt_element_editor_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace zv {

using Type = ReceiptElementType;
using Section = ReceiptEditorSection;

bool receiptElementHasInputValue(ReceiptElementType type)
{
    switch (type) {
    case Type::storeName:
    case Type::storeNameKhmer:
    case Type::address:
    case Type::addressKhmer:
    case Type::phone:
    case Type::taxId:
    case Type::footer:
        return true;
    default:
        return false;
    }
}

// The order of the appends is the order on screen. An address gives content, alignment, textStyle;
// a customImage gives image, alignment, imageOptions; a blankLine that is not removable gives an
// empty list.
QList<ReceiptEditorSection> receiptEditorSections(ReceiptElementType type, bool removable)
{
    const bool hasImage = type == Type::logo || type == Type::customImage;
    const bool hasAlignment = type != Type::divider && type != Type::blankLine;
    // Text kinds are found by exclusion, so a kind added to the enum gets a text style section
    // unless it is named here.
    const bool isText = type != Type::divider && type != Type::blankLine && type != Type::customImage &&
                        type != Type::qrCode && type != Type::barcode && type != Type::logo;
    QList<Section> out;
    if (receiptElementHasInputValue(type))
        out.append(Section::content);
    if (hasImage)
        out.append(Section::image);
    if (hasAlignment)
        out.append(Section::alignment);
    if (isText)
        out.append(Section::textStyle);
    if (type == Type::divider)
        out.append(Section::lineStyle);
    if (type == Type::qrCode)
        out.append(Section::qrOptions);
    if (type == Type::customImage)
        out.append(Section::imageOptions);
    if (type == Type::customText)
        out.append(Section::customText);
    if (removable)
        out.append(Section::remove);
    return out;
}

QString receiptEditorSectionTitle(ReceiptEditorSection section)
{
    switch (section) {
    case Section::content:
        return QStringLiteral("Content");
    case Section::image:
        return QStringLiteral("Image");
    case Section::alignment:
        return QStringLiteral("Alignment");
    case Section::textStyle:
        return QStringLiteral("Text Style");
    case Section::lineStyle:
        return QStringLiteral("Line Style");
    case Section::qrOptions:
        return QStringLiteral("QR Code Options");
    case Section::imageOptions:
        return QStringLiteral("Image Options");
    case Section::customText:
        return QStringLiteral("Custom Text");
    case Section::remove:
        return {};
    }
    // With no default in the switch, a compiler can warn when a new section has no title.
    return {};
}

QString receiptInputValueLabel(ReceiptElementType type)
{
    switch (type) {
    case Type::storeName:
        return QStringLiteral("Store Name");
    case Type::storeNameKhmer:
        return QStringLiteral("Store Name (Khmer)");
    case Type::address:
        return QStringLiteral("Address");
    case Type::addressKhmer:
        return QStringLiteral("Address (Khmer)");
    case Type::phone:
        return QStringLiteral("Phone Number");
    case Type::taxId:
        return QStringLiteral("Tax ID / VAT Number");
    case Type::footer:
        return QStringLiteral("Footer Message");
    default:
        return QStringLiteral("Content");
    }
}

QString receiptInputValueHint(ReceiptElementType type)
{
    switch (type) {
    case Type::storeName:
        return QStringLiteral("e.g. ZV Inventory");
    case Type::storeNameKhmer:
        return QStringLiteral("e.g. ហាង ZV");
    case Type::address:
        return QStringLiteral("e.g. 123 Street, City");
    case Type::addressKhmer:
        return QStringLiteral("e.g. ១២៣ ផ្លូវ, ទីក្រុង");
    case Type::phone:
        return QStringLiteral("e.g. +855 12 345 678");
    case Type::taxId:
        return QStringLiteral("e.g. K001-1234");
    case Type::footer:
        return QStringLiteral("e.g. Thank you for your purchase!");
    default:
        return {};
    }
}

ReceiptTemplateElement applyReceiptEditorTexts(const ReceiptTemplateElement &working, const QString &contentText,
                                               const QString &customText)
{
    // Custom text needs its own test, because receiptElementHasInputValue is false for it.
    if (working.type == Type::customText)
        return working.copyWith({.inputValue = customText, .customText = customText});
    if (receiptElementHasInputValue(working.type))
        return working.copyWith({.inputValue = contentText});
    // Kinds without a text field ignore both texts, so a caller may pass empty ones without
    // clearing anything.
    return working;
}

QString receiptImageExtension(const QString &sourcePath)
{
    // lastIndexOf gives -1 for a missing separator, so a bare "logo.png" starts at -1 + 1 = 0.
    const QString name = sourcePath.mid(std::max(sourcePath.lastIndexOf(QLatin1Char('/')),
                                                 sourcePath.lastIndexOf(QLatin1Char('\\'))) +
                                        1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("png");
    const QString extension = name.mid(dot + 1);
    // The ranges admit ASCII only; QChar's own letter test would also let Khmer letters into the
    // file name.
    const bool plain = std::all_of(extension.cbegin(), extension.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    });
    // all_of is true for an empty range, so "photo." needs the isEmpty test. "photo.backup" fails
    // on its 6 characters.
    if (extension.isEmpty() || extension.size() > 5 || !plain)
        return QStringLiteral("png");
    return extension;
}

QString receiptImagesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/zv-console/receipt_images");
}

std::optional<QString> persistReceiptImage(const QString &sourcePath, const QString &folder, ReceiptElementType type,
                                           qint64 nowMs)
{
    // mkpath also succeeds when the folder is already there, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // With nowMs 5000 and "shop.JPG" the name ends in "_5000.JPG"; the extension keeps its case.
    const QString target = folder + QLatin1Char('/') + enumName(type) + QLatin1Char('_') +
                           QString::number(nowMs) + QLatin1Char('.') + receiptImageExtension(sourcePath);
    // QFile::copy does not overwrite, so a second copy with the same kind, time and extension
    // fails and gives none.
    if (!QFile::copy(sourcePath, target))
        return std::nullopt;
    return target;
}

} // namespace zv
