#pragma once

#include "feature/printing/domain/entities/printer_config.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zv {

// A profile's time to the microsecond, as local or UTC time. QDateTime keeps milliseconds
// only, and a profile file may carry microseconds that must survive a round trip.
struct ProfileTime {
    qint64 microsSinceEpoch = 0;
    bool isUtc = false;

    ProfileTime() = default;
    ProfileTime(qint64 micros, bool utc) : microsSinceEpoch(micros), isUtc(utc) {}
    // Implicit, so code holding a QDateTime (milliseconds) can pass it as it is.
    ProfileTime(const QDateTime &time);

    static ProfileTime now();
    static ProfileTime fromMs(qint64 ms) { return ProfileTime(ms * 1000, false); }

    // Whole milliseconds, rounded toward minus infinity.
    qint64 msSinceEpoch() const;
    QDateTime toDateTime() const;
    // "YYYY-MM-DDTHH:MM:SS.mmm", then "uuu" only when the microseconds are not 0, then
    // "Z" for a UTC time.
    QString toIsoString() const;
    // An ISO 8601 date or date-time: basic or extended form, "T" or a blank before the time,
    // an optional fraction, and an optional "Z" or numeric offset (which gives a UTC time).
    static std::optional<ProfileTime> parseIso(QStringView text);

    bool operator==(const ProfileTime &) const = default;
    std::strong_ordering operator<=>(const ProfileTime &other) const
    {
        return microsSinceEpoch <=> other.microsSinceEpoch;
    }
};

// Arguments of PrinterProfileEntity::copyWith; a field left out keeps its value.
struct PrinterProfileChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<PrinterConfig> config{};
    std::optional<ReceiptTemplateEntity> receiptTemplate{};
    std::optional<bool> isDefault{};
    std::optional<ProfileTime> createdAt{};
    std::optional<ProfileTime> updatedAt{};
};

// A stored printer profile: a configuration with its receipt layout.
struct PrinterProfileEntity {
    QString id{};
    QString name{};
    PrinterConfig config{};
    ReceiptTemplateEntity receiptTemplate{};
    bool isDefault = false;
    ProfileTime createdAt{};
    ProfileTime updatedAt{};

    bool operator==(const PrinterProfileEntity &) const = default;

    // A new, unsaved profile with the default template, made now: its id is the time in
    // microseconds, "-" and a counter of this process.
    static PrinterProfileEntity create(const PrinterConfig &config, const QString &name);
    // Never stamps updatedAt by itself.
    PrinterProfileEntity copyWith(const PrinterProfileChanges &changes) const;
    // The configuration a printer is handed: this profile's, under the name the user gave the
    // profile (its configuration keeps the name it was made with).
    PrinterConfig printerConfig() const { return config.copyWith({.name = name}); }

    printing_json::OrderedObject toJson() const;
    // Throws JsonReadError on a missing or mistyped key or an unreadable time; "isDefault"
    // absent or null reads as false.
    static PrinterProfileEntity fromJson(const QJsonObject &json);
};

} // namespace zv
