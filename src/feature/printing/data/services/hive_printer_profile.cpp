/*
 * Converts printer profiles between the entity the program works with, the flat record kept in the
 * box, and the bytes of that record. Saving goes from fromEntity to the adapter's write; loading
 * goes from read to toEntity, which is where the two nested JSON texts are parsed again. The field
 * numbers in write and read must stay in step.
 */
#include "feature/printing/data/services/hive_printer_profile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace zv {

namespace {

QJsonObject storedProfileJsonObject(const QString &text, const char *what)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A text such as [1] parses without error yet is refused here, because only an object can be
    // handed to the fromJson readers.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw RecordFormatError(std::string("printer profile: ") + what + " is not a JSON object");
    return doc.object();
}

} // namespace

HivePrinterProfile HivePrinterProfile::fromEntity(const PrinterProfileEntity &p)
{
    return HivePrinterProfile{p.id,
                              p.name,
                              QString::fromUtf8(p.config.toJson().toJsonText()),
                              QString::fromUtf8(p.receiptTemplate.toJson().toJsonText()),
                              p.isDefault,
                              p.createdAt.msSinceEpoch(),
                              p.updatedAt.msSinceEpoch()};
}

PrinterProfileEntity HivePrinterProfile::toEntity() const
{
    // The braces evaluate left to right, so when both texts are bad, the configuration's error is
    // the one thrown.
    return PrinterProfileEntity{id,
                                name,
                                PrinterConfig::fromJson(storedProfileJsonObject(configJson, "the configuration")),
                                ReceiptTemplateEntity::fromJson(storedProfileJsonObject(templateJson, "the template")),
                                isDefault,
                                ProfileTime::fromMs(createdAtMs),
                                ProfileTime::fromMs(updatedAtMs)};
}

HivePrinterProfile HivePrinterProfile::copyWith(bool newIsDefault, qint64 newUpdatedAtMs) const
{
    // The JSON texts are copied unparsed, so a default flag can change even on a record whose
    // texts toEntity would refuse.
    HivePrinterProfile out = *this;
    out.isDefault = newIsDefault;
    out.updatedAtMs = newUpdatedAtMs;
    return out;
}

QByteArray HivePrinterProfileAdapter::write(const HivePrinterProfile &r) const
{
    return RecordWriter(7)
        .text(0, r.id)
        .text(1, r.name)
        .text(2, r.configJson)
        .text(3, r.templateJson)
        .boolean(4, r.isDefault)
        .integer(5, r.createdAtMs)
        .integer(6, r.updatedAtMs)
        .bytes();
}

HivePrinterProfile HivePrinterProfileAdapter::read(const QByteArray &bytes) const
{
    const RecordFields f(bytes, "printer profile");
    // Values are placed by position: the order here has to follow the member order of the struct,
    // and each number the one used in write.
    return HivePrinterProfile{f.text(0), f.text(1), f.text(2), f.text(3), f.boolean(4), f.integer(5), f.integer(6)};
}

} // namespace zv
