/*
 * Holds the editing logic for a receipt template, free of widgets: icon names and subtitles for
 * the rows, the kinds that can still be added, and the edited list with undo and redo. Each
 * successful edit changes the current list and then stores a copy of it through pushHistory(),
 * while undo and redo only move a position through those snapshots. Elements are shared between
 * snapshots, so an edit must put a new element in place of the old one and never alter it. List
 * position is what counts during editing; the order numbers are written afresh by
 * currentTemplate().
 */
#include "feature/printing/presentation/widgets/receipt_template_editing.h"

#include <algorithm>

namespace zv {

using Type = ReceiptElementType;

QString receiptElementTypeIcon(ReceiptElementType type)
{
    // There is no default case, so a compiler can warn when a new kind has no icon. A value
    // matching no case ends in the empty string below.
    switch (type) {
    case Type::logo:
    case Type::customImage:
        return QStringLiteral("image_outlined");
    case Type::storeName:
    case Type::storeNameKhmer:
        return QStringLiteral("store_outlined");
    case Type::address:
    case Type::addressKhmer:
        return QStringLiteral("location_on_outlined");
    case Type::phone:
        return QStringLiteral("phone_outlined");
    case Type::taxId:
        return QStringLiteral("receipt_long_outlined");
    case Type::divider:
        return QStringLiteral("horizontal_rule");
    case Type::itemsList:
        return QStringLiteral("list_alt_outlined");
    case Type::subtotal:
    case Type::discountLine:
    case Type::taxLine:
        return QStringLiteral("calculate_outlined");
    case Type::totalLine:
    case Type::khrTotalLine:
        return QStringLiteral("payments_outlined");
    case Type::paymentMethodLine:
        return QStringLiteral("credit_card_outlined");
    case Type::cashReceivedLine:
    case Type::changeLine:
        return QStringLiteral("monetization_on_outlined");
    case Type::loyaltyInfo:
        return QStringLiteral("stars_outlined");
    case Type::barcode:
        return QStringLiteral("qr_code_scanner");
    case Type::qrCode:
        return QStringLiteral("qr_code_outlined");
    case Type::customText:
        return QStringLiteral("text_fields");
    case Type::footer:
        return QStringLiteral("article_outlined");
    case Type::blankLine:
        return QStringLiteral("space_bar");
    case Type::receiptNumber:
        return QStringLiteral("tag_outlined");
    case Type::transactionDate:
        return QStringLiteral("calendar_today_outlined");
    case Type::transactionId:
        return QStringLiteral("fingerprint_outlined");
    case Type::cashierName:
        return QStringLiteral("person_outlined");
    }
    return {};
}

QList<ReceiptAddCategory> receiptAddCategories(const QSet<ReceiptElementType> &present)
{
    struct Group {
        QString title;
        QList<Type> kinds;
        bool repeatable;
    };
    // Kinds listed in no group, such as logo, storeName or totalLine, are never offered, even when
    // the template lacks them.
    const QList<Group> groups{
        {QStringLiteral("Layout"), {Type::divider, Type::blankLine}, true},
        {QStringLiteral("Store Info"),
         {Type::storeNameKhmer, Type::addressKhmer, Type::address, Type::phone, Type::taxId},
         false},
        {QStringLiteral("Transaction"),
         {Type::khrTotalLine, Type::paymentMethodLine, Type::cashReceivedLine, Type::changeLine, Type::loyaltyInfo},
         false},
        {QStringLiteral("Extra"), {Type::footer, Type::barcode, Type::qrCode}, false},
        {QStringLiteral("Custom"), {Type::customText, Type::customImage}, true},
    };
    QList<ReceiptAddCategory> out;
    for (const Group &group : groups) {
        ReceiptAddCategory category{group.title, {}};
        for (Type kind : group.kinds) {
            // With phone and barcode present, "Store Info" still offers its other four kinds and
            // "Extra" offers footer and qrCode, while divider stays on offer however often it is
            // used.
            if (group.repeatable || !present.contains(kind))
                category.kinds.append(kind);
        }
        if (!category.kinds.isEmpty())
            out.append(category);
    }
    return out;
}

ReceiptTemplateElement newReceiptElement(ReceiptElementType type, int countBefore)
{
    ReceiptTemplateElement element;
    element.type = type;
    // Orders count from 0, so a fourth element, with three before it, gets order 3.
    element.order = countBefore;
    return element;
}

QString receiptElementSubtitle(const ReceiptTemplateElement &element)
{
    // Tested first, so a required element shows "Required" even when it holds a value of its own.
    if (!element.isDeletable())
        return QStringLiteral("Required");
    // An empty value counts as no value and lets the custom text through.
    if (element.inputValue && !element.inputValue->isEmpty())
        return *element.inputValue;
    return element.customText.value_or(QString());
}

ReceiptTemplateEditing::ReceiptTemplateEditing(const ReceiptTemplateEntity &start)
    : m_showLogo(start.showLogo), m_logoHeightMm(start.logoHeightMm)
{
    QList<ReceiptTemplateElement> sorted = start.elements;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ReceiptTemplateElement &a, const ReceiptTemplateElement &b) { return a.order < b.order; });
    m_elements.reserve(sorted.size());
    for (const ReceiptTemplateElement &element : sorted)
        m_elements.append(std::make_shared<const ReceiptTemplateElement>(element));
    // m_position is still -1 here, so this stores the opening list at position 0, where nothing
    // can be undone.
    pushHistory();
}

QSet<ReceiptElementType> ReceiptTemplateEditing::presentKinds() const
{
    QSet<ReceiptElementType> kinds;
    for (const SharedReceiptElement &element : m_elements)
        kinds.insert(element->type);
    return kinds;
}

// Takes any kind, including one already in the list; keeping single-use kinds single is the work
// of receiptAddCategories().
bool ReceiptTemplateEditing::add(ReceiptElementType type)
{
    m_elements.append(std::make_shared<const ReceiptTemplateElement>(newReceiptElement(type, count())));
    pushHistory();
    return true;
}

bool ReceiptTemplateEditing::reorder(int oldIndex, int newIndex)
{
    // newIndex may equal count(), which means behind the last row, whereas oldIndex has to name an
    // existing row.
    if (oldIndex < 0 || oldIndex >= count() || newIndex < 0 || newIndex > count())
        return false;
    // Taking the row out shifts the later ones up by one. In A B C D, reorder(0, 3) becomes an
    // insert at 2 into B C D, giving B C A D: before D, where it was dropped.
    if (oldIndex < newIndex)
        newIndex -= 1;
    const SharedReceiptElement moved = m_elements.takeAt(oldIndex);
    m_elements.insert(newIndex, moved);
    pushHistory();
    return true;
}

bool ReceiptTemplateEditing::remove(int index)
{
    // The range is tested before at(index), which requires a valid index.
    if (index < 0 || index >= count() || !at(index).isDeletable())
        return false;
    m_elements.removeAt(index);
    pushHistory();
    return true;
}

bool ReceiptTemplateEditing::toggleVisibility(int index)
{
    if (index < 0 || index >= count())
        return false;
    // A changed copy replaces the pointer in this list only. Older snapshots keep the former
    // element, which is what lets undo bring back its visibility.
    m_elements[index] = std::make_shared<const ReceiptTemplateElement>(at(index).copyWith({.visible = !at(index).visible}));
    pushHistory();
    return true;
}

bool ReceiptTemplateEditing::replace(int index, const ReceiptTemplateElement &element)
{
    if (index < 0 || index >= count())
        return false;
    m_elements[index] = std::make_shared<const ReceiptTemplateElement>(element);
    pushHistory();
    return true;
}

bool ReceiptTemplateEditing::undo()
{
    if (!canUndo())
        return false;
    // The snapshots themselves stay, so redo() can step forward again until the next edit cuts
    // them off.
    --m_position;
    m_elements = m_history.at(m_position);
    return true;
}

bool ReceiptTemplateEditing::redo()
{
    if (!canRedo())
        return false;
    ++m_position;
    m_elements = m_history.at(m_position);
    return true;
}

// Called after the list has been changed, so the newest snapshot equals the current list.
void ReceiptTemplateEditing::pushHistory()
{
    // Drops the undone snapshots: with 5 stored and position 2, three remain, the new one becomes
    // the fourth and redo has nothing left.
    m_history.resize(m_position + 1);
    m_history.append(m_elements);
    // The 51st snapshot pushes out the oldest, leaving 50 with the position at 49. That allows 49
    // undo steps, and the opening list may no longer be reachable.
    if (m_history.size() > historyLimit)
        m_history.removeFirst();
    m_position = int(m_history.size()) - 1;
}

ReceiptTemplateEntity ReceiptTemplateEditing::currentTemplate() const
{
    ReceiptTemplateEntity out;
    out.elements.reserve(m_elements.size());
    // Moves and removals leave old order numbers in the elements, so they are renumbered here on
    // copies, leaving the shared elements untouched.
    for (int i = 0; i < count(); ++i)
        out.elements.append(at(i).copyWith({.order = i}));
    out.showLogo = m_showLogo;
    out.logoHeightMm = m_logoHeightMm;
    return out;
}

} // namespace zv
