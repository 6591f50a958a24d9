/*
 * Checks that a stored printer profile survives the trip to JSON text and back, and that its
 * timestamps keep their microseconds and their UTC mark. ProfileTime is tested first on its own,
 * because the profile's createdAt and updatedAt are read and written through the same ISO form.
 * The remaining tests cover which JSON is refused, how create fills a new profile, and what
 * copyWith leaves alone. A fixed sample profile serves the round trip.
 */
#include "core/utils/json_read.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Replaces the clock times set by create with fixed ones, so the expected text can be spelled out.
// One time has microseconds and a Z, the other neither, which takes both written forms through the
// round trip.
PrinterProfileEntity entitySample()
{
    PrinterProfileEntity p = PrinterProfileEntity::create(PrinterConfig::forRole(PrinterProfile::label), QStringLiteral("Front"));
    p.createdAt = *ProfileTime::parseIso(u"2026-01-05T08:30:15.123456Z");
    p.updatedAt = *ProfileTime::parseIso(u"2026-01-05T08:30:15.123");
    p.isDefault = true;
    return p;
}

TEST(ProfileTime, IsoTextKeepsMicrosecondsAndTheUtcMark)
{
    struct Case {
        const char16_t *in;
        const char *out; // nullptr: unreadable
    };
    // An offset is converted to UTC: 10:30 at +02:00 becomes 08:30Z, and 08:30 at -0130 becomes
    // 10:00Z. A time without a zone stays unmarked. Output has three decimals, or six when the
    // microseconds are not a multiple of 1000; a seventh digit is cut, not rounded. A date alone
    // means midnight, and a leading space makes the text unreadable.
    const Case cases[] = {
        {u"2026-01-05T08:30:15.123456Z", "2026-01-05T08:30:15.123456Z"},
        {u"2026-01-05T08:30:15.123Z", "2026-01-05T08:30:15.123Z"},
        {u"2026-01-05T08:30:15Z", "2026-01-05T08:30:15.000Z"},
        {u"2026-01-05 08:30:15.1234567z", "2026-01-05T08:30:15.123456Z"},
        {u"20260105T083015,5Z", "2026-01-05T08:30:15.500Z"},
        {u"2026-01-05T10:30:15.000+02:00", "2026-01-05T08:30:15.000Z"},
        {u"2026-01-05T08:30:15.000-0130", "2026-01-05T10:00:15.000Z"},
        {u"2026-01-05T08:30:15.000+01", "2026-01-05T07:30:15.000Z"},
        {u"2026-01-05T08:30:15.001002", "2026-01-05T08:30:15.001002"},
        {u"2026-01-05", "2026-01-05T00:00:00.000"},
        {u"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"},
        {u"2026-13-05T08:30:15", nullptr},
        {u"2026-01-05T25:00", nullptr},
        {u"yesterday", nullptr},
        {u"", nullptr},
        {u" 2026-01-05", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<ProfileTime> t = ProfileTime::parseIso(c.in);
        const std::string label = QString::fromUtf16(c.in).toStdString();
        if (!c.out) {
            EXPECT_FALSE(t) << label;
            continue;
        }
        ASSERT_TRUE(t) << label;
        EXPECT_EQ(t->toIsoString(), QString::fromLatin1(c.out)) << label;
    }
    // One microsecond before the epoch must round down to -1 ms; plain integer division of -1 by
    // 1000 would give 0.
    EXPECT_EQ(ProfileTime::parseIso(u"1969-12-31T23:59:59.999999Z")->msSinceEpoch(), -1);
}

TEST(PrinterProfileEntity, JsonRoundTripKeepsEveryFieldInItsOrder)
{
    const PrinterProfileEntity p = entitySample();
    const QByteArray text = p.toJson().toJsonText();
    // The id is generated on each run, so the expected start is built from the profile itself.
    EXPECT_TRUE(text.startsWith(QByteArray("{\"id\":\"" + p.id.toUtf8() + "\",\"name\":\"Front\",\"config\":{"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(",\"isDefault\":true,\"createdAt\":\"2026-01-05T08:30:15.123456Z\","
                              "\"updatedAt\":\"2026-01-05T08:30:15.123\"}"))
        << text.toStdString();
    const PrinterProfileEntity back = PrinterProfileEntity::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(back, p);
    // The mark is checked on its own: the Z has to come back as UTC and its absence as not UTC.
    EXPECT_TRUE(back.createdAt.isUtc);
    EXPECT_FALSE(back.updatedAt.isUtc);
}

TEST(PrinterProfileEntity, FromJsonRefusesMissingOrMistypedKeys)
{
    // Leaves out isDefault, the one key here that may be missing, and uses empty objects for
    // config and template, which read as the default configuration and a template without
    // elements.
    const char *valid = R"({"id":"1","name":"A","config":{},"template":{},"createdAt":"2026-01-05T08:30:15.000","updatedAt":"2026-01-05"})";
    const PrinterProfileEntity ok = PrinterProfileEntity::fromJson(object(valid));
    EXPECT_FALSE(ok.isDefault) << "no isDefault reads as false";
    EXPECT_EQ(ok.config, PrinterConfig{});
    EXPECT_TRUE(ok.receiptTemplate.elements.isEmpty());
    EXPECT_FALSE(PrinterProfileEntity::fromJson(object(
        R"({"id":"1","name":"A","config":{},"template":{},"isDefault":null,"createdAt":"2026-01-05","updatedAt":"2026-01-05"})")).isDefault);

    // Each entry departs from the readable form in one place, so a missing throw points at one
    // rule. The entries with a bad port and a bad element list show that a failure in a nested
    // object surfaces as the same exception type.
    const char *broken[] = {
        R"({"id":"1","name":"A","config":{},"template":{},"isDefault":"yes","createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":{},"template":{},"updatedAt":"2026-01-05"})",
        R"({"id":1,"name":"A","config":{},"template":{},"createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"name":"A","config":{},"template":{},"createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":[],"template":{},"createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":{},"template":{"elements":3},"createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":{"port":"9100"},"template":{},"createdAt":"2026-01-05","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":{},"template":{},"createdAt":"soon","updatedAt":"2026-01-05"})",
        R"({"id":"1","name":"A","config":{},"template":{},"createdAt":"2026-01-05","updatedAt":12})",
    };
    for (const char *json : broken)
        EXPECT_THROW(PrinterProfileEntity::fromJson(object(json)), json::JsonReadError) << json;
}

TEST(PrinterProfileEntity, CreateMakesDistinctIdsAndCopyWithNeverStampsByItself)
{
    const PrinterConfig config = PrinterConfig::forRole(PrinterProfile::receipt);
    QSet<QString> ids;
    for (int i = 0; i < 200; ++i)
        ids.insert(PrinterProfileEntity::create(config, QStringLiteral("x")).id);
    // The set drops duplicates, so a size of 200 means no two ids were the same, even when the
    // loop outruns the clock.
    EXPECT_EQ(ids.size(), 200) << "ids made in one microsecond still differ";

    const PrinterProfileEntity p = PrinterProfileEntity::create(config, QStringLiteral("Front"));
    EXPECT_EQ(p.createdAt, p.updatedAt);
    EXPECT_FALSE(p.isDefault);
    EXPECT_EQ(p.receiptTemplate, ReceiptTemplateEntity::defaults());
    const qsizetype dash = p.id.indexOf(QLatin1Char('-'));
    // The part of the id before the first dash is the creation time in microseconds, so the id and
    // createdAt must come from the same clock reading.
    EXPECT_EQ(p.id.left(dash), QString::number(p.createdAt.microsSinceEpoch));

    const PrinterProfileEntity renamed = p.copyWith({.name = QStringLiteral("Back")});
    EXPECT_EQ(renamed.name, QStringLiteral("Back"));
    // Renaming does not move updatedAt; code that wants a new change time has to supply it.
    EXPECT_EQ(renamed.updatedAt, p.updatedAt);
    EXPECT_EQ(renamed.copyWith({}), renamed);
}

} // namespace
} // namespace zv
