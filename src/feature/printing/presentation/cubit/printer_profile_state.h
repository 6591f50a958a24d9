/*
 * Holds one snapshot of the printer profiles and of the operation running on them, as plain values
 * that compare field by field. A new snapshot comes from copyWith, which copies the present one
 * and overlays the changes given, so the old one stays as it was.
 */
#pragma once

#include "feature/printing/domain/entities/clearable_arg.h"
#include "feature/printing/domain/entities/enum_names.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class PrinterProfileStatus { idle, loading, loaded, saving, deleting, error };

template <>
struct EnumNames<PrinterProfileStatus> {
    static constexpr const char *type = "PrinterProfileStatus";
    static constexpr auto names = std::to_array<EnumName<PrinterProfileStatus>>({
        {PrinterProfileStatus::idle, "idle", "idle"},
        {PrinterProfileStatus::loading, "loading", "loading"},
        {PrinterProfileStatus::loaded, "loaded", "loaded"},
        {PrinterProfileStatus::saving, "saving", "saving"},
        {PrinterProfileStatus::deleting, "deleting", "deleting"},
        {PrinterProfileStatus::error, "error", "error"},
    });
};

// Arguments of PrinterProfileState::copyWith; the clearable ones accept std::nullopt.
struct PrinterProfileStateChanges {
    std::optional<PrinterProfileStatus> status{};
    // An empty optional keeps the old profiles; an optional holding an empty list does replace
    // them.
    std::optional<QList<PrinterProfileEntity>> profiles{};
    ClearableArg<PrinterProfileEntity> selectedProfile{};
    ClearableArg<QString> errorMessage{};
};

struct PrinterProfileState {
    PrinterProfileStatus status = PrinterProfileStatus::idle;
    // Oldest first, as last loaded.
    QList<PrinterProfileEntity> profiles{};
    // A copy, not a reference into profiles: replacing the list leaves the selection as it was
    // until it is changed too.
    std::optional<PrinterProfileEntity> selectedProfile{};
    std::optional<QString> errorMessage{};

    bool operator==(const PrinterProfileState &) const = default;

    PrinterProfileState copyWith(const PrinterProfileStateChanges &changes) const
    {
        PrinterProfileState out = *this;
        if (changes.status)
            out.status = *changes.status;
        if (changes.profiles)
            out.profiles = *changes.profiles;
        // These two are optional in the state itself, so a plain optional could not tell "keep"
        // from "clear".
        changes.selectedProfile.applyTo(out.selectedProfile);
        changes.errorMessage.applyTo(out.errorMessage);
        return out;
    }
};

} // namespace zv
