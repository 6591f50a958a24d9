/*
 * Pins down the stored form of a printer profile: its exact bytes in both directions, the refusal
 * of cut or malformed data, and the conversion between record and entity.
 */
#include "feature/printing/data/services/hive_printer_profile.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace zv {
namespace {

// QByteArray::fromHex skips characters that are not hex digits. Adjacent string literals are
// joined before the call, so the expected bytes can be laid out in rows.
QByteArray hivePrinterProfileHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

TEST(HivePrinterProfileRecord, GoldenBytes)
{
    const HivePrinterProfile profile{QStringLiteral("p"), QStringLiteral("\u1780"), QStringLiteral("{}"),
                                     QStringLiteral("{}"), false, 1, 2};
    // Written out by hand rather than produced by the adapter. A plain round trip would still pass
    // if writing and reading changed in the same way, yet records already stored would no longer
    // read.
    const QByteArray profileBytes = hivePrinterProfileHex("07"
                                                          "00040100000070"
                                                          "010403000000e19e80" // UTF-8 of one Khmer letter
                                                          "020402000000" "7b7d"
                                                          "030402000000" "7b7d"
                                                          "040100"
                                                          "05020100000000000000"
                                                          "06020200000000000000");
    EXPECT_EQ(HivePrinterProfileAdapter().write(profile), profileBytes);
    EXPECT_EQ(HivePrinterProfileAdapter().read(profileBytes), profile);
}

TEST(HivePrinterProfileRecord, TruncatedBytesAreRefused)
{
    const QByteArray full = HivePrinterProfileAdapter().write(HivePrinterProfile{});
    try {
        // Three bytes end inside the record, so the reader must run out and throw instead of
        // returning a half-filled profile.
        HivePrinterProfileAdapter().read(full.left(3));
        FAIL() << "expected a failure";
    } catch (const RecordFormatError &e) {
        EXPECT_STREQ(e.what(), "Not enough bytes available.");
    }
}

TEST(HivePrinterProfileRecord, ConversionsKeepTheEntity)
{
    PrinterProfileEntity profile;
    profile.id = QStringLiteral("p1");
    profile.name = QStringLiteral("Front");
    profile.config.name = QStringLiteral("Default Printer");
    profile.config.port = 9101;
    profile.isDefault = true;
    profile.createdAt = QDateTime::fromMSecsSinceEpoch(1000);
    profile.updatedAt = QDateTime::fromMSecsSinceEpoch(2000);
    const HivePrinterProfile record = HivePrinterProfile::fromEntity(profile);
    EXPECT_EQ(record.createdAtMs, 1000);
    EXPECT_EQ(record.toEntity(), profile);
    // The new time of 3000 ms must come out of the entity, which shows that copyWith changes the
    // copy's update time.
    EXPECT_EQ(record.copyWith(false, 3000).toEntity().updatedAt, QDateTime::fromMSecsSinceEpoch(3000));
    HivePrinterProfile broken = record;
    // Valid JSON, but an array where the config has to be an object, so parsing succeeds and the
    // conversion must refuse it by itself.
    broken.configJson = QStringLiteral("[1]");
    EXPECT_THROW(broken.toEntity(), RecordFormatError);
}

} // namespace
} // namespace zv
