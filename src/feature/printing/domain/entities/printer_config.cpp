/*
 * Gives a printer configuration its starting values and turns it into JSON, back again, into
 * changed copies and into a hash. Writing goes through an ordered object, so the keys keep the
 * sequence in which they are added; reading begins with a default configuration and replaces what
 * the JSON supplies. Building a default configuration asks the application settings for the
 * address, so reading from JSON depends on them too. A new field has to be taken up by the writer,
 * the reader and the hash together, or it is lost on a round trip or ignored when hashing.
 */
#include "feature/printing/domain/entities/printer_config.h"

#include "core/services/app_settings.h"

#include <QHashFunctions>

namespace zv {

namespace pj = printing_json;

namespace {

// The presence flag goes in ahead of the text, so an unset value and a set but empty one feed
// different input to the hash, just as operator== tells them apart.
size_t printerConfigHashOpt(const std::optional<QString> &v, size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

} // namespace

QString PrinterConfig::defaultIpAddress()
{
    return AppSettings::current().printerDefaultAddress;
}

PrinterConfig PrinterConfig::forRole(PrinterProfile role)
{
    // Only the role departs from the defaults: a label configuration made here still has 80 mm
    // paper, escPos and 300 dpi until the caller changes them.
    PrinterConfig c;
    c.profile = role;
    return c;
}

PrinterConfig PrinterConfig::copyWith(const PrinterConfigChanges &c) const
{
    PrinterConfig out = *this;
    out.name = c.name.value_or(name);
    out.profile = c.profile.value_or(profile);
    out.paperWidth = c.paperWidth.value_or(paperWidth);
    out.connectionType = c.connectionType.value_or(connectionType);
    out.printerLanguage = c.printerLanguage.value_or(printerLanguage);
    out.labelDpi = c.labelDpi.value_or(labelDpi);
    out.ipAddress = c.ipAddress.value_or(ipAddress);
    out.port = c.port.value_or(port);
    // These three edit the copy in place. The Bluetooth service and characteristic UUIDs have no
    // counterpart in the changes and stay as copied.
    c.bluetoothDeviceId.applyTo(out.bluetoothDeviceId);
    c.bluetoothDeviceName.applyTo(out.bluetoothDeviceName);
    c.usbDevicePath.applyTo(out.usbDevicePath);
    out.autoPrintOnPayment = c.autoPrintOnPayment.value_or(autoPrintOnPayment);
    out.invertLabelBitmap = c.invertLabelBitmap.value_or(invertLabelBitmap);
    out.maxRetries = c.maxRetries.value_or(maxRetries);
    out.retryDelayMs = c.retryDelayMs.value_or(retryDelayMs);
    out.receiptOutputMode = c.receiptOutputMode.value_or(receiptOutputMode);
    out.fallbackCharset = c.fallbackCharset.value_or(fallbackCharset);
    return out;
}

pj::OrderedObject PrinterConfig::toJson() const
{
    pj::OrderedObject o;
    o.add(QStringLiteral("name"), name)
        .add(QStringLiteral("profile"), enumName(profile))
        .add(QStringLiteral("paperWidth"), enumName(paperWidth))
        .add(QStringLiteral("connectionType"), enumName(connectionType))
        .add(QStringLiteral("printerLanguage"), enumName(printerLanguage))
        .add(QStringLiteral("labelDpi"), labelDpi)
        .add(QStringLiteral("ipAddress"), ipAddress)
        .add(QStringLiteral("port"), port);
    // A set but empty text is still written; only an unset one leaves its key out.
    const auto optional = [&o](const char *key, const std::optional<QString> &value) {
        if (value)
            o.add(QString::fromLatin1(key), *value);
    };
    optional("bluetoothDeviceId", bluetoothDeviceId);
    optional("bluetoothDeviceName", bluetoothDeviceName);
    optional("bluetoothServiceUuid", bluetoothServiceUuid);
    optional("bluetoothCharacteristicUuid", bluetoothCharacteristicUuid);
    optional("usbDevicePath", usbDevicePath);
    o.add(QStringLiteral("autoPrintOnPayment"), autoPrintOnPayment)
        .add(QStringLiteral("invertLabelBitmap"), invertLabelBitmap)
        .add(QStringLiteral("maxRetries"), maxRetries)
        .add(QStringLiteral("retryDelayMs"), retryDelayMs)
        .add(QStringLiteral("receiptOutputMode"), enumName(receiptOutputMode));
    // Only another code page is written, so a default configuration keeps its thirteen keys.
    if (fallbackCharset != QStringLiteral("UTF-8"))
        o.add(QStringLiteral("fallbackCharset"), fallbackCharset);
    return o;
}

PrinterConfig PrinterConfig::fromJson(const QJsonObject &o)
{
    // The defaults stay wherever a key brings no value, so a missing ipAddress becomes the address
    // the settings give at the time of reading.
    PrinterConfig c;
    c.name = json::strictString(o, "name").value_or(c.name);
    // The enumeration fallbacks named in this function match the member initialisers in the
    // header; a default changed in one place must be changed in the other.
    c.profile = pj::enumValue(o, "profile", PrinterProfile::receipt);
    c.paperWidth = pj::enumValue(o, "paperWidth", PaperWidth::mm80);
    c.connectionType = pj::enumValue(o, "connectionType", PrinterConnectionType::network);
    c.printerLanguage = pj::enumValue(o, "printerLanguage", PrinterLanguage::escPos);
    c.labelDpi = pj::strictInt(o, "labelDpi").value_or(c.labelDpi);
    c.ipAddress = json::strictString(o, "ipAddress").value_or(c.ipAddress);
    c.port = pj::strictInt(o, "port").value_or(c.port);
    c.bluetoothDeviceId = json::strictString(o, "bluetoothDeviceId");
    c.bluetoothDeviceName = json::strictString(o, "bluetoothDeviceName");
    c.bluetoothServiceUuid = json::strictString(o, "bluetoothServiceUuid");
    c.bluetoothCharacteristicUuid = json::strictString(o, "bluetoothCharacteristicUuid");
    c.usbDevicePath = json::strictString(o, "usbDevicePath");
    // toJson leaves this key out for UTF-8, which reads back correctly only while UTF-8 is also
    // the member's default.
    c.fallbackCharset = json::strictString(o, "fallbackCharset").value_or(c.fallbackCharset);
    c.autoPrintOnPayment = json::strictBool(o, "autoPrintOnPayment").value_or(c.autoPrintOnPayment);
    c.invertLabelBitmap = json::strictBool(o, "invertLabelBitmap").value_or(c.invertLabelBitmap);
    c.maxRetries = pj::strictInt(o, "maxRetries").value_or(c.maxRetries);
    c.retryDelayMs = pj::strictInt(o, "retryDelayMs").value_or(c.retryDelayMs);
    c.receiptOutputMode = pj::enumValue(o, "receiptOutputMode", ReceiptOutputMode::thermalCommand);
    return c;
}

size_t qHash(const PrinterConfig &c, size_t seed)
{
    // Equal configurations must hash alike, so the fields used are the ones the defaulted
    // operator== compares, each result seeding the next step.
    seed = qHashMulti(seed, c.name, int(c.profile), int(c.paperWidth), int(c.connectionType),
                      int(c.printerLanguage), c.labelDpi, c.ipAddress, c.port);
    for (const auto *v : {&c.bluetoothDeviceId, &c.bluetoothDeviceName, &c.bluetoothServiceUuid,
                          &c.bluetoothCharacteristicUuid, &c.usbDevicePath})
        seed = printerConfigHashOpt(*v, seed);
    return qHashMulti(seed, c.fallbackCharset, c.autoPrintOnPayment, c.invertLabelBitmap, c.maxRetries,
                      c.retryDelayMs, int(c.receiptOutputMode));
}

} // namespace zv
