#pragma once

#include "feature/printing/data/services/printer_profile_serializer.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// What the CSV, XML and YAML profile files share: a subset of each profile, read field by
// field with a default for anything missing or unreadable.
namespace zv::profile_files {

// One value as a reader found it. CSV and XML give only texts; YAML also typed scalars.
struct Scalar {
    enum class Kind { none, boolean, integer, real, text };
    Kind kind = Kind::none;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0.0;
    QString text;

    static Scalar ofText(QString t)
    {
        Scalar s;
        s.kind = Kind::text;
        s.text = std::move(t);
        return s;
    }
};

// The values of one row, tag or mapping by key. Rows of one CSV section share one index of
// their header, so a row costs one list of values.
class Fields {
public:
    using Index = QHash<QString, qsizetype>;

    Fields() = default;
    Fields(std::shared_ptr<Index> index, qsizetype slots) : m_index(std::move(index)), m_values(slots) {}

    void setSlot(qsizetype slot, Scalar value) { m_values[slot] = std::move(value); }
    // A key given again keeps its place and takes the new value.
    void insert(const QString &key, Scalar value);
    bool hasKey(const QString &key) const { return m_index && m_index->contains(key); }
    // None when the key is absent or holds no value.
    const Scalar *find(const QString &key) const;

private:
    std::shared_ptr<Index> m_index;
    QList<Scalar> m_values;
};

enum class Flavour { csv, xml, yaml };

// A failure that leaves one profile or element out (YAML: an integer field holding a real
// that is not finite).
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts with a blank, tab or U+FEFF at either end count as padded.
bool isBlank(QChar c);
QStringView trimmed(QStringView text);

// An optional sign, then decimal digits or "0x" and hex digits; none outside the int range.
std::optional<qint64> parseInteger(QStringView text);
// A real number (sign, fraction, exponent, "NaN", "Infinity"); may be non-finite.
std::optional<double> parseReal(QStringView text);
// The shortest text that reads back as `value`, with ".0" on whole values.
QString realText(double value);

ReceiptTemplateElement buildElement(const Fields &fields, Flavour flavour);
// `row` holds the profile's own fields; CSV passes its one row map as all three.
PrinterProfileEntity buildProfile(const Fields &row, const Fields &config, const Fields &templ,
                                  QList<ReceiptTemplateElement> elements, Flavour flavour);

// Strict UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);
// The UTF-8 text of `bytes` (one leading byte-order mark skipped); throws on a malformed
// sequence.
QString strictUtf8(QByteArrayView bytes);

ProfileEncodeResult encodeCsv(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress);
ProfileDecodeResult decodeCsv(const QByteArray &bytes);
ProfileEncodeResult encodeXml(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress);
ProfileDecodeResult decodeXml(const QByteArray &bytes);
ProfileEncodeResult encodeYaml(const QList<PrinterProfileEntity> &profiles, const PrinterProfileSerializer::Progress &progress);
ProfileDecodeResult decodeYaml(const QByteArray &bytes);

// `_csvQuote`, `_parseCsvRow`, `_xmlAttrs` and `_yamlStr`, exposed for table tests.
QString csvQuote(const QString &cell);
QStringList parseCsvRow(QStringView line);
QHash<QString, QString> xmlAttrs(QStringView tag);
QString yamlStr(const QString &text);

} // namespace zv::profile_files
