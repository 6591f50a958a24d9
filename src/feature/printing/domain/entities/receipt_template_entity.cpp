/*
 * Builds, edits, stores and reloads receipt templates, which are lists of typed elements plus two
 * logo settings. defaults gives the starting layout, fromJson rebuilds a stored one, and
 * withMandatoryMetaHeaders adds the receipt number, date, transaction and cashier elements to a
 * template that lacks them. Each element carries its own order number besides its place in the
 * list; only withMandatoryMetaHeaders sorts by it, while JSON keeps the list sequence. Edits
 * return changed copies, so a template in use elsewhere is not altered.
 */
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QJsonArray>

#include <algorithm>

namespace zv {

namespace pj = printing_json;
using Type = ReceiptElementType;

QString receiptElementLabel(ReceiptElementType type)
{
    // Looked up by the enumerator's position, so the texts must stay in the order of
    // ReceiptElementType: a type inserted in the middle of the enumeration shifts every later
    // label. A position past the end makes at() throw std::out_of_range.
    static const std::array<QString, 28> labels{
        QStringLiteral("Logo"),
        QStringLiteral("Store Name"),
        QStringLiteral("Store Name (Khmer)"),
        QStringLiteral("Address"),
        QStringLiteral("Address (Khmer)"),
        QStringLiteral("Phone"),
        QStringLiteral("Tax ID"),
        QStringLiteral("Divider Line"),
        QStringLiteral("Items List"),
        QStringLiteral("Subtotal"),
        QStringLiteral("Discount Line"),
        QStringLiteral("Tax Line"),
        QStringLiteral("Total Dollar (USD)"),
        QStringLiteral("Total Riels (KHR)"),
        QStringLiteral("Payment Method"),
        QStringLiteral("Cash Received"),
        QStringLiteral("Change"),
        QStringLiteral("Loyalty Info"),
        QStringLiteral("Barcode"),
        QStringLiteral("QR Code"),
        QStringLiteral("Custom Image"),
        QStringLiteral("Custom Text"),
        QStringLiteral("Footer Message"),
        QStringLiteral("Blank Line"),
        QStringLiteral("Receipt Number"),
        QStringLiteral("Transaction Date"),
        QStringLiteral("Transaction ID"),
        QStringLiteral("Cashier Name"),
    };
    return labels.at(std::size_t(type));
}

QString qrDataSourceLabel(QrDataSource source)
{
    switch (source) {
    case QrDataSource::transactionId:
        return QStringLiteral("Transaction ID");
    case QrDataSource::receiptNumber:
        return QStringLiteral("Receipt Number");
    case QrDataSource::storeUrl:
        return QStringLiteral("Store URL");
    case QrDataSource::custom:
        return QStringLiteral("Custom");
    }
    // Reached only by a value that matches none of the cases; it gives a null string.
    return {};
}

ReceiptTemplateElement ReceiptTemplateElement::copyWith(const ReceiptTemplateElementChanges &c) const
{
    // The type cannot be changed here; it comes over with the copy. Plain fields use value_or,
    // where an empty optional keeps the old value. Fields that are optional themselves go through
    // applyTo, since for them "no value" is also something a caller may want to set.
    ReceiptTemplateElement out = *this;
    out.visible = c.visible.value_or(visible);
    c.inputValue.applyTo(out.inputValue);
    c.customText.applyTo(out.customText);
    c.imagePath.applyTo(out.imagePath);
    out.alignment = c.alignment.value_or(alignment);
    out.bold = c.bold.value_or(bold);
    out.doubleHeight = c.doubleHeight.value_or(doubleHeight);
    out.order = c.order.value_or(order);
    c.fontSize.applyTo(out.fontSize);
    c.fontFamily.applyTo(out.fontFamily);
    c.fontColor.applyTo(out.fontColor);
    c.letterSpacing.applyTo(out.letterSpacing);
    c.lineSpacing.applyTo(out.lineSpacing);
    out.lineStyle = c.lineStyle.value_or(lineStyle);
    out.qrDataSource = c.qrDataSource.value_or(qrDataSource);
    out.qrSizeMm = c.qrSizeMm.value_or(qrSizeMm);
    c.qrCustomData.applyTo(out.qrCustomData);
    c.imageWidthMm.applyTo(out.imageWidthMm);
    c.imageHeightMm.applyTo(out.imageHeightMm);
    return out;
}

bool ReceiptTemplateElement::isDeletable() const
{
    // These elements may not be removed from a template. A type that is not listed falls to the
    // default and is deletable, so a new element that must stay has to be added here. taxLine and
    // khrTotalLine are deletable, unlike the other amount lines subtotal, discountLine and
    // totalLine.
    switch (type) {
    case Type::storeName:
    case Type::itemsList:
    case Type::discountLine:
    case Type::subtotal:
    case Type::totalLine:
    case Type::receiptNumber:
    case Type::transactionDate:
    case Type::transactionId:
    case Type::cashierName:
        return false;
    default:
        return true;
    }
}

pj::OrderedObject ReceiptTemplateElement::toJson() const
{
    pj::OrderedObject o;
    // An optional without a value leaves its key out instead of writing null. A present but empty
    // text is still written, as "".
    const auto text = [&o](const char *key, const std::optional<QString> &v) {
        if (v)
            o.add(QString::fromLatin1(key), *v);
    };
    const auto decimal = [&o](const char *key, const std::optional<double> &v) {
        if (v)
            o.addDecimal(QString::fromLatin1(key), *v);
    };
    // The calls alternate between o and the two helpers because keys are stored in the order they
    // are added; grouping them by kind would reorder the stored text.
    o.add(QStringLiteral("type"), enumName(type)).add(QStringLiteral("visible"), visible);
    text("inputValue", inputValue);
    text("customText", customText);
    text("imagePath", imagePath);
    o.add(QStringLiteral("alignment"), enumName(alignment))
        .add(QStringLiteral("bold"), bold)
        .add(QStringLiteral("doubleHeight"), doubleHeight)
        .add(QStringLiteral("order"), order);
    decimal("fontSize", fontSize);
    text("fontFamily", fontFamily);
    text("fontColor", fontColor);
    decimal("letterSpacing", letterSpacing);
    decimal("lineSpacing", lineSpacing);
    o.add(QStringLiteral("lineStyle"), enumName(lineStyle))
        .add(QStringLiteral("qrDataSource"), enumName(qrDataSource))
        .addDecimal(QStringLiteral("qrSizeMm"), qrSizeMm);
    text("qrCustomData", qrCustomData);
    decimal("imageWidthMm", imageWidthMm);
    decimal("imageHeightMm", imageHeightMm);
    return o;
}

ReceiptTemplateElement ReceiptTemplateElement::fromJson(const QJsonObject &o)
{
    ReceiptTemplateElement e;
    // An element with a missing or unknown type is kept as custom text, not dropped, so one
    // unfamiliar name does not make the whole template unreadable.
    e.type = pj::enumValue(o, "type", Type::customText);
    e.visible = json::strictBool(o, "visible").value_or(true);
    // No fallback here: a missing key leaves the optional empty, which matches toJson leaving the
    // key out. A value of another kind throws.
    e.inputValue = json::strictString(o, "inputValue");
    e.customText = json::strictString(o, "customText");
    e.imagePath = json::strictString(o, "imagePath");
    e.alignment = pj::enumValue(o, "alignment", TextAlignLabel::left);
    e.bold = json::strictBool(o, "bold").value_or(false);
    e.doubleHeight = json::strictBool(o, "doubleHeight").value_or(false);
    // Elements without a stored order all get 0; the stable sort in withMandatoryMetaHeaders then
    // keeps them in list sequence.
    e.order = pj::strictInt(o, "order").value_or(0);
    e.fontSize = json::strictDouble(o, "fontSize");
    e.fontFamily = json::strictString(o, "fontFamily");
    e.fontColor = json::strictString(o, "fontColor");
    e.letterSpacing = json::strictDouble(o, "letterSpacing");
    e.lineSpacing = json::strictDouble(o, "lineSpacing");
    e.lineStyle = pj::enumValue(o, "lineStyle", LineStyle::solid);
    e.qrDataSource = pj::enumValue(o, "qrDataSource", QrDataSource::transactionId);
    e.qrSizeMm = json::strictDouble(o, "qrSizeMm").value_or(25.0);
    e.qrCustomData = json::strictString(o, "qrCustomData");
    e.imageWidthMm = json::strictDouble(o, "imageWidthMm");
    e.imageHeightMm = json::strictDouble(o, "imageHeightMm");
    return e;
}

ReceiptTemplateEntity ReceiptTemplateEntity::defaults()
{
    struct Row {
        Type type;
        bool visible;
        std::optional<QString> inputValue;
        TextAlignLabel alignment;
        bool bold;
        bool doubleHeight;
    };
    // The two differ once stored: none writes no "inputValue" key, while empty writes "". The
    // store name, address, phone and tax rows start with a text, even if blank, and the footer has
    // one too; the remaining rows have none.
    const auto none = std::optional<QString>();
    const auto empty = std::optional<QString>(QString());
    constexpr auto L = TextAlignLabel::left;
    constexpr auto C = TextAlignLabel::center;
    // The sequence of the rows is the layout from top to bottom. Types may repeat, as divider and
    // blankLine do, so a type alone does not identify an element.
    const Row rows[] = {
        {Type::logo, false, none, C, false, false},
        {Type::storeName, true, QStringLiteral("ZV Inventory"), C, true, true},
        {Type::storeNameKhmer, false, empty, C, true, false},
        {Type::address, true, empty, C, false, false},
        {Type::addressKhmer, false, empty, C, false, false},
        {Type::phone, true, empty, C, false, false},
        {Type::taxId, true, empty, C, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::receiptNumber, true, none, L, false, false},
        {Type::transactionDate, true, none, L, false, false},
        {Type::transactionId, false, none, L, false, false},
        {Type::cashierName, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::itemsList, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::subtotal, true, none, L, false, false},
        {Type::discountLine, true, none, L, false, false},
        {Type::taxLine, true, none, L, false, false},
        {Type::totalLine, true, none, L, true, true},
        {Type::khrTotalLine, true, none, L, true, false},
        {Type::divider, true, none, L, false, false},
        {Type::paymentMethodLine, true, none, L, false, false},
        {Type::cashReceivedLine, true, none, L, false, false},
        {Type::changeLine, true, none, L, false, false},
        {Type::loyaltyInfo, true, none, L, false, false},
        {Type::divider, true, none, L, false, false},
        {Type::barcode, true, none, C, false, false},
        {Type::blankLine, true, none, L, false, false},
        {Type::footer, true, QStringLiteral("Thank you for your purchase!"), C, false, false},
        {Type::blankLine, true, none, L, false, false},
    };
    ReceiptTemplateEntity t;
    int order = 0;
    for (const Row &row : rows) {
        ReceiptTemplateElement e;
        e.type = row.type;
        e.visible = row.visible;
        e.inputValue = row.inputValue;
        e.alignment = row.alignment;
        e.bold = row.bold;
        e.doubleHeight = row.doubleHeight;
        // Numbers the elements 0 to 29 in row order, so list position and order agree in a new
        // template.
        e.order = order++;
        t.elements.append(e);
    }
    return t;
}

ReceiptTemplateEntity ReceiptTemplateEntity::copyWith(QList<ReceiptTemplateElement> newElements) const
{
    // Copying first keeps showLogo and logoHeightMm; only the elements are replaced, and their
    // order numbers are taken as they come.
    ReceiptTemplateEntity out = *this;
    out.elements = std::move(newElements);
    return out;
}

ReceiptTemplateEntity ReceiptTemplateEntity::withMandatoryMetaHeaders() const
{
    // Looks at this template's own elements, not at the list being built, so elements added during
    // the loop do not change the answer.
    const auto has = [this](Type type) {
        return std::any_of(elements.cbegin(), elements.cend(),
                           [type](const ReceiptTemplateElement &e) { return e.type == type; });
    };
    struct Meta {
        Type type;
        bool visible;
    };
    // Sets both the sequence and the visibility of added elements. The transaction id is added
    // hidden, as in defaults.
    const Meta metas[] = {
        {Type::receiptNumber, true},
        {Type::transactionDate, true},
        {Type::transactionId, false},
        {Type::cashierName, true},
    };
    // With all four types present the template comes back exactly as it is, neither sorted nor
    // renumbered. Hidden elements count as present, so one that the user has switched off is not
    // added again.
    if (std::all_of(std::begin(metas), std::end(metas), [&has](const Meta &m) { return has(m.type); }))
        return *this;

    QList<ReceiptTemplateElement> sorted = elements;
    // The insertion point depends on the order numbers, not on the list position, so sorting comes
    // first. A stable sort keeps elements with equal numbers in their existing sequence.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ReceiptTemplateElement &a, const ReceiptTemplateElement &b) {
                         return a.order < b.order;
                     });

    QList<ReceiptTemplateElement> out;
    bool inserted = false;
    for (const ReceiptTemplateElement &e : sorted) {
        // Additions go directly before the first items list, and the flag stops a second items
        // list from getting them too. A template without an items list gets no additions and is
        // only sorted and renumbered.
        if (!inserted && e.type == Type::itemsList) {
            inserted = true;
            for (const Meta &m : metas) {
                // Types already in the template stay where they are; only the missing ones are
                // added.
                if (!has(m.type)) {
                    ReceiptTemplateElement header;
                    header.type = m.type;
                    header.visible = m.visible;
                    out.append(header);
                }
            }
            // One divider separates the header lines from the items, however many were added.
            ReceiptTemplateElement divider;
            divider.type = Type::divider;
            out.append(divider);
        }
        out.append(e);
    }
    // The added elements have no meaningful order yet, so the whole list is renumbered. Store name
    // 0 and items list 1, with all four types missing, become store name 0, the four headers 1 to
    // 4, divider 5 and items list 6.
    for (int i = 0; i < out.size(); ++i)
        out[i].order = i;
    return copyWith(out);
}

pj::OrderedObject ReceiptTemplateEntity::toJson() const
{
    std::vector<pj::OrderedObject> list;
    list.reserve(std::size_t(elements.size()));
    // Written in list sequence. Each element's order number is stored with it, so both survive a
    // reload.
    for (const ReceiptTemplateElement &e : elements)
        list.push_back(e.toJson());
    pj::OrderedObject o;
    o.addList(QStringLiteral("elements"), std::move(list))
        .add(QStringLiteral("showLogo"), showLogo)
        .addDecimal(QStringLiteral("logoHeightMm"), logoHeightMm);
    return o;
}

ReceiptTemplateEntity ReceiptTemplateEntity::fromJson(const QJsonObject &o)
{
    ReceiptTemplateEntity t;
    const QJsonValue list = json::pick(o, "elements");
    // Without an "elements" list the template stays empty; the layout from defaults is not put in
    // its place.
    if (!list.isUndefined()) {
        if (!list.isArray())
            throw json::JsonReadError("field \"elements\" must be a list");
        const QJsonArray entries = list.toArray();
        t.elements.reserve(entries.size());
        for (const QJsonValue &entry : entries) {
            // One entry that is not an object fails the whole read, so a template is never
            // returned with elements silently missing.
            if (!entry.isObject())
                throw json::JsonReadError("every entry of \"elements\" must be an object");
            // Elements keep the sequence of the array; no sorting by order happens here.
            t.elements.append(ReceiptTemplateElement::fromJson(entry.toObject()));
        }
    }
    t.showLogo = json::strictBool(o, "showLogo").value_or(false);
    t.logoHeightMm = json::strictDouble(o, "logoHeightMm").value_or(20.0);
    return t;
}

} // namespace zv
