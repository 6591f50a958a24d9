#pragma once

#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printing_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// The role a configuration serves.
enum class PrinterProfile { receipt, label };
enum class PaperWidth { mm58, mm80 };
enum class PrinterConnectionType { network, usb, bluetooth };
enum class PrinterLanguage { escPos, zpl, epl, tsc };
enum class ReceiptOutputMode { thermalCommand, pdf };

template <>
struct EnumNames<PrinterProfile> {
    static constexpr const char *type = "PrinterProfile";
    static constexpr auto names = std::to_array<EnumName<PrinterProfile>>({
        {PrinterProfile::receipt, "receipt", "receipt"},
        {PrinterProfile::label, "label", "label"},
    });
};
template <>
struct EnumNames<PaperWidth> {
    static constexpr const char *type = "PaperWidth";
    static constexpr auto names = std::to_array<EnumName<PaperWidth>>({
        {PaperWidth::mm58, "mm58", "mm58"},
        {PaperWidth::mm80, "mm80", "mm80"},
    });
};
template <>
struct EnumNames<PrinterConnectionType> {
    static constexpr const char *type = "PrinterConnectionType";
    static constexpr auto names = std::to_array<EnumName<PrinterConnectionType>>({
        {PrinterConnectionType::network, "network", "network"},
        {PrinterConnectionType::usb, "usb", "usb"},
        {PrinterConnectionType::bluetooth, "bluetooth", "bluetooth"},
    });
};
template <>
struct EnumNames<PrinterLanguage> {
    static constexpr const char *type = "PrinterLanguage";
    static constexpr auto names = std::to_array<EnumName<PrinterLanguage>>({
        {PrinterLanguage::escPos, "escPos", "escPos"},
        {PrinterLanguage::zpl, "zpl", "zpl"},
        {PrinterLanguage::epl, "epl", "epl"},
        {PrinterLanguage::tsc, "tsc", "tsc"},
    });
};
template <>
struct EnumNames<ReceiptOutputMode> {
    static constexpr const char *type = "ReceiptOutputMode";
    static constexpr auto names = std::to_array<EnumName<ReceiptOutputMode>>({
        {ReceiptOutputMode::thermalCommand, "thermalCommand", "thermalCommand"},
        {ReceiptOutputMode::pdf, "pdf", "pdf"},
    });
};

// Printable width in printer dots: 384 on 58 mm paper, 576 on 80 mm.
constexpr int paperDots(PaperWidth width)
{
    return width == PaperWidth::mm58 ? 384 : 576;
}
// Text columns of the printer's standard font: 32 and 48.
constexpr int paperCharsPerLine(PaperWidth width)
{
    return width == PaperWidth::mm58 ? 32 : 48;
}
// The nominal width in millimetres, used for dots per millimetre.
constexpr int paperMillimetres(PaperWidth width)
{
    return width == PaperWidth::mm58 ? 58 : 80;
}

// Arguments of PrinterConfig::copyWith. A plain optional without a value keeps the
// field; the three clearable ones also accept std::nullopt to clear it.
struct PrinterConfigChanges {
    std::optional<QString> name{};
    std::optional<PrinterProfile> profile{};
    std::optional<PaperWidth> paperWidth{};
    std::optional<PrinterConnectionType> connectionType{};
    std::optional<PrinterLanguage> printerLanguage{};
    std::optional<int> labelDpi{};
    std::optional<QString> ipAddress{};
    std::optional<int> port{};
    ClearableArg<QString> bluetoothDeviceId{};
    ClearableArg<QString> bluetoothDeviceName{};
    ClearableArg<QString> usbDevicePath{};
    std::optional<bool> autoPrintOnPayment{};
    std::optional<bool> invertLabelBitmap{};
    std::optional<int> maxRetries{};
    std::optional<int> retryDelayMs{};
    std::optional<ReceiptOutputMode> receiptOutputMode{};
    std::optional<QString> fallbackCharset{};
};

// Everything needed to reach one printer and speak to it.
struct PrinterConfig {
    QString name = QStringLiteral("Default Printer");
    PrinterProfile profile = PrinterProfile::receipt;
    PaperWidth paperWidth = PaperWidth::mm80;
    PrinterConnectionType connectionType = PrinterConnectionType::network;
    PrinterLanguage printerLanguage = PrinterLanguage::escPos;
    int labelDpi = 300;
    QString ipAddress = defaultIpAddress();
    int port = 9100;
    std::optional<QString> bluetoothDeviceId;
    std::optional<QString> bluetoothDeviceName;
    std::optional<QString> bluetoothServiceUuid;
    std::optional<QString> bluetoothCharacteristicUuid;
    std::optional<QString> usbDevicePath;
    // Code page name written into the TSPL header.
    QString fallbackCharset = QStringLiteral("UTF-8");
    // The user's choice; no print path consults it.
    bool autoPrintOnPayment = true;
    bool invertLabelBitmap = false;
    // Send attempts per job; below 1 counts as 1.
    int maxRetries = 3;
    int retryDelayMs = 2000;
    ReceiptOutputMode receiptOutputMode = ReceiptOutputMode::thermalCommand;

    // The printer address of a configuration nobody has set up yet: the setting
    // [printer] default_address (a LAN address unless configured).
    static QString defaultIpAddress();
    static PrinterConfig forRole(PrinterProfile role);

    bool operator==(const PrinterConfig &) const = default;

    PrinterConfig copyWith(const PrinterConfigChanges &changes = {}) const;

    // The keys in their fixed order; optional device keys only when set, and
    // "fallbackCharset" last, only when it is not "UTF-8".
    printing_json::OrderedObject toJson() const;
    // Absent or null keys give the defaults, unknown enumeration names their fallbacks;
    // a value of the wrong kind throws JsonReadError.
    static PrinterConfig fromJson(const QJsonObject &json);
};

size_t qHash(const PrinterConfig &config, size_t seed = 0);

// The outcome of a print, test page or drawer pulse; printing answers this instead of
// throwing.
struct PrintResult {
    bool success = false;
    // The reason of a failure; none on success.
    std::optional<QString> message;
    // Send attempts made; 0 when the job failed before the first one.
    int attempts = 0;

    bool operator==(const PrintResult &) const = default;
};

} // namespace zv
