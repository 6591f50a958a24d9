/*
 * Holds the page's decisions as free functions that work on their arguments alone and keep no
 * state. They settle which command language a role gets, which profile is shown, where a slider
 * stands and what the template rows say. The language list and the normalising step belong
 * together, since the first entry of the list is the fallback.
 */
#include "feature/printing/presentation/widgets/profile_detail_rules.h"

#include "feature/printing/presentation/cubit/printer_profile_state.h"

#include <algorithm>
#include <cmath>

namespace zv {

QList<PrinterLanguage> allowedLanguagesFor(PrinterProfile role)
{
    if (role == PrinterProfile::receipt)
        return {PrinterLanguage::escPos};
    // ESC/POS stays first because normalizedForRole falls back to the first entry.
    return {PrinterLanguage::escPos, PrinterLanguage::zpl, PrinterLanguage::epl, PrinterLanguage::tsc};
}

PrinterConfig normalizedForRole(PrinterConfig config)
{
    // The role comes from the configuration itself. A receipt configuration set to ZPL comes back
    // as ESC/POS, while a label configuration set to ZPL is returned unchanged.
    const QList<PrinterLanguage> allowed = allowedLanguagesFor(config.profile);
    if (!allowed.contains(config.printerLanguage))
        config.printerLanguage = allowed.first();
    return config;
}

std::optional<PrinterProfileEntity> resolveProfile(const PrinterProfileState &state, const QString &id)
{
    // Also guards the call to first() at the end, which needs a non-empty list.
    if (state.profiles.isEmpty())
        return state.selectedProfile;
    for (const PrinterProfileEntity &profile : state.profiles) {
        if (profile.id == id)
            return profile;
    }
    // The id matched nothing, for example after its profile was removed; the selected profile is
    // preferred to the first in the list.
    if (state.selectedProfile)
        return state.selectedProfile;
    return state.profiles.first();
}

QString retryDelayText(int ms)
{
    // Dividing by 1000.0 keeps the fraction: 1500 gives "1.5s", where an integer division would
    // give 1.
    return QString::number(ms / 1000.0, 'f', 1) + u's';
}

int sliderStepFor(int value, int minimum, int maximum, int step)
{
    // Needs minimum <= maximum, and step must be above zero for the division below.
    const int clamped = std::clamp(value, minimum, maximum);
    // With a range of 500 to 5000 and a step of 500, 1300 gives 800 / 500 = 1.6, rounded to 2
    // steps, so 1500.
    const int steps = int(std::lround(double(clamped - minimum) / step));
    // Rounding up can pass the end when the range is not a whole number of steps: 10 in 0 to 10 by
    // 4 rounds to 3 steps, 12, and is cut to 10.
    return std::min(maximum, minimum + steps * step);
}

QString templateRowLabel(ReceiptElementType type)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a label. A value matching no case gets an empty string.
    switch (type) {
    case ReceiptElementType::logo:
        return QStringLiteral("Logo");
    case ReceiptElementType::storeName:
        return QStringLiteral("Store Name");
    case ReceiptElementType::storeNameKhmer:
        return QStringLiteral("Store Name (Khmer)");
    case ReceiptElementType::address:
        return QStringLiteral("Address");
    case ReceiptElementType::addressKhmer:
        return QStringLiteral("Address (Khmer)");
    case ReceiptElementType::phone:
        return QStringLiteral("Phone");
    case ReceiptElementType::taxId:
        return QStringLiteral("Tax ID");
    case ReceiptElementType::divider:
        return QStringLiteral("\u2014 Divider \u2014");
    case ReceiptElementType::itemsList:
        return QStringLiteral("Items List");
    case ReceiptElementType::subtotal:
        return QStringLiteral("Subtotal");
    case ReceiptElementType::discountLine:
        return QStringLiteral("Discount");
    case ReceiptElementType::taxLine:
        return QStringLiteral("Tax");
    case ReceiptElementType::totalLine:
        return QStringLiteral("Total");
    case ReceiptElementType::khrTotalLine:
        return QStringLiteral("Total (KHR)");
    case ReceiptElementType::paymentMethodLine:
        return QStringLiteral("Payment Method");
    case ReceiptElementType::cashReceivedLine:
        return QStringLiteral("Cash Received");
    case ReceiptElementType::changeLine:
        return QStringLiteral("Change");
    case ReceiptElementType::loyaltyInfo:
        return QStringLiteral("Loyalty Info");
    case ReceiptElementType::barcode:
        return QStringLiteral("Barcode");
    case ReceiptElementType::qrCode:
        return QStringLiteral("QR Code");
    case ReceiptElementType::customImage:
        return QStringLiteral("Custom Image");
    case ReceiptElementType::customText:
        return QStringLiteral("Custom Text");
    case ReceiptElementType::footer:
        return QStringLiteral("Footer");
    case ReceiptElementType::blankLine:
        return QStringLiteral("(Blank Line)");
    case ReceiptElementType::receiptNumber:
        return QStringLiteral("Receipt Number");
    case ReceiptElementType::transactionDate:
        return QStringLiteral("Transaction Date");
    case ReceiptElementType::transactionId:
        return QStringLiteral("Transaction ID");
    case ReceiptElementType::cashierName:
        return QStringLiteral("Cashier Name");
    }
    return {};
}

QString visibleElementsLine(const ReceiptTemplateEntity &receiptTemplate)
{
    // An empty template gives "0 of 0 elements visible".
    const auto visible = std::count_if(receiptTemplate.elements.cbegin(), receiptTemplate.elements.cend(),
                                       [](const ReceiptTemplateElement &e) { return e.visible; });
    return QString::number(visible) + QStringLiteral(" of ") + QString::number(receiptTemplate.elements.size())
           + QStringLiteral(" elements visible");
}

std::optional<QString> elementRowText(const ReceiptTemplateElement &element)
{
    // An empty string counts as not set: an input value of "" with the custom text "Thanks" gives
    // "Thanks".
    if (element.inputValue && !element.inputValue->isEmpty())
        return element.inputValue;
    if (element.customText && !element.customText->isEmpty())
        return element.customText;
    return std::nullopt;
}

} // namespace zv
