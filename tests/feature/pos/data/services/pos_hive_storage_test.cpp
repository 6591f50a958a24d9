/*
 * Pins the stored byte form of exchange rates and currency audit entries, and how those records
 * convert to the entities the program works with. Expected bytes are spelled out in hex and
 * compared in both directions, so a change in field order or encoding shows at once. Further tests
 * feed the adapters extra, missing and cut-off fields. The last one writes bytes through a raw
 * record store and opens the same files with a typed adapter, joining the byte format to the box
 * storage.
 */
#include "core/storage/box_store.h"
#include "core/storage/raw_record.h"
#include "feature/pos/data/services/pos_hive_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// QByteArray::fromHex turns two digits into one byte; the literals are split into pieces purely
// for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

TEST(PosHiveRecords, GoldenBytesPerType)
{
    const HiveExchangeRate rate{QStringLiteral("USD"), QStringLiteral("KHR"), 4100.0, true, 1700000000000};
    // The first byte is the number of fields, and each field then opens with its own number. A
    // string carries a little-endian length before its characters: 03000000 and then the three
    // bytes of "USD". Records already stored depend on this layout.
    const QByteArray rateBytes = hex("05"
                                     "000403000000555344"     // 0: "USD"
                                     "0104030000004b4852"     // 1: "KHR"
                                     "0203000000000004b040"   // 2: 4100.0
                                     "030101"                 // 3: true
                                     "0402" "0068e5cf8b010000"); // 4: 1700000000000
    EXPECT_EQ(HiveExchangeRateAdapter().write(rate), rateBytes);
    EXPECT_EQ(HiveExchangeRateAdapter().read(rateBytes), rate);

    const HiveCurrencyAuditLogEntry entry{QStringLiteral("1"), QStringLiteral("khr"), 4100.0, 4150.0, true,
                                          QStringLiteral("cashier"), 2, std::nullopt};
    // Eight fields are counted although the last one is unset: an empty optional is still written,
    // as field 7 with a null marker and no value.
    const QByteArray entryBytes = hex("08"
                                      "00040100000031"
                                      "0104030000006b6872"
                                      "0203000000000004b040"
                                      "0303000000000036b040"
                                      "040101"
                                      "050407000000" "63617368696572"
                                      "06020200000000000000"
                                      "0700");
    EXPECT_EQ(HiveCurrencyAuditLogEntryAdapter().write(entry), entryBytes);
    EXPECT_EQ(HiveCurrencyAuditLogEntryAdapter().read(entryBytes), entry);
}

TEST(PosHiveRecords, ReadingSkipsUnknownFieldsAndRefusesBrokenBytes)
{
    const HiveExchangeRate rate{QStringLiteral("USD"), QStringLiteral("KHR"), 4000.0, true, 5};
    QByteArray bytes = HiveExchangeRateAdapter().write(rate);
    // The count goes from 5 to 6 to cover the field appended next. The reader must step over
    // number 9, which it does not know, and still return the same rate.
    bytes[0] = char(6);
    bytes.append(hex("09040100000078")); // field 9: "x"
    EXPECT_EQ(HiveExchangeRateAdapter().read(bytes), rate);

    // A field of another type, or a missing one, fails the read.
    EXPECT_THROW(HiveExchangeRateAdapter().read(hex("01" "000100")), RecordFormatError);
    // A count of zero is well formed but leaves the required fields without values.
    EXPECT_THROW(HiveExchangeRateAdapter().read(hex("00")), RecordFormatError);
    // The single field announced here ends straight after its type byte, with no value behind it.
    EXPECT_THROW(HiveExchangeRateAdapter().read(hex("01" "0009")), RecordFormatError);
}

TEST(PosHiveRecords, ConversionsKeepTheEntities)
{
    // The time ends in 123 milliseconds, so a conversion that kept whole seconds would fail the
    // round trip.
    CurrencyAuditLogEntry entry{QStringLiteral("17"), SupportedCurrency::khr, 4100, 4150, true, QStringLiteral("cashier"),
                                QDateTime::fromMSecsSinceEpoch(1700000000123), std::nullopt};
    EXPECT_EQ(HiveCurrencyAuditLogEntry::fromEntity(entry).toEntity(), entry);
    HiveCurrencyAuditLogEntry unknown = HiveCurrencyAuditLogEntry::fromEntity(entry);
    // A currency code that is not recognised falls back to khr instead of throwing; "usd"
    // afterwards shows that khr is not simply returned for everything.
    unknown.currency = QStringLiteral("xyz");
    EXPECT_EQ(unknown.toEntity().currency, SupportedCurrency::khr);
    unknown.currency = QStringLiteral("usd");
    EXPECT_EQ(unknown.toEntity().currency, SupportedCurrency::usd);

    const HiveExchangeRate rate = HiveExchangeRate::fromEntity(
        ExchangeRateEntity{SupportedCurrency::usd, SupportedCurrency::khr, 4150, true, QDateTime::fromMSecsSinceEpoch(9)});
    // Rates hold their codes in upper case, unlike the lower-case codes of audit entries, and the
    // time becomes plain milliseconds since the epoch.
    EXPECT_EQ(rate, (HiveExchangeRate{QStringLiteral("USD"), QStringLiteral("KHR"), 4150, true, 9}));
}

TEST(PosHiveRecords, BoxesWrittenAsStoredBytesOpenWithTheTypedAdapters)
{
    QTemporaryDir dir;
    const HiveCurrencyAuditLogEntry entry{QStringLiteral("1"), QStringLiteral("khr"), 4100, 4150, true,
                                          QStringLiteral("cashier"), 7, QStringLiteral("n")};
    {
        // The inner scope ends this store before the typed one opens the same two directories.
        BoxStore raw(dir.path() + QStringLiteral("/b"), dir.path() + QStringLiteral("/f"));
        raw.registerAdapter<RawRecord<72>>(std::make_shared<RawRecordAdapter<72>>());
        auto box = raw.openBox<RawRecord<72>>(QStringLiteral("audit"));
        box->put(QStringLiteral("good"), RawRecord<72>{HiveCurrencyAuditLogEntryAdapter().write(entry)});
        // Claims eight fields and then breaks off, so the typed adapter cannot read it.
        box->put(QStringLiteral("bad"), RawRecord<72>{hex("0800")});
    }
    BoxStore typed(dir.path() + QStringLiteral("/b"), dir.path() + QStringLiteral("/f"));
    typed.registerAdapter<HiveCurrencyAuditLogEntry>(std::make_shared<HiveCurrencyAuditLogEntryAdapter>());
    auto box = typed.openBox<HiveCurrencyAuditLogEntry>(QStringLiteral("audit"));
    EXPECT_EQ(box->get(QStringLiteral("good")), entry);
    // The broken record does not stop the box from opening; it fails only when fetched, and it
    // stays in the box and counts towards its size.
    EXPECT_THROW(box->get(QStringLiteral("bad")), RecordFormatError);
    EXPECT_TRUE(box->contains(QStringLiteral("bad")));
    EXPECT_EQ(box->size(), 2);
}

} // namespace
} // namespace zv
