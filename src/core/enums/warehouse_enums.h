/*
 * Declares the choices used for warehouses and the places in them, each enum paired with an
 * EnumNames table. A row holds the member, then its identifier, then its wire name; the last two
 * can differ, so one must not be used for the other. A new member needs its own row, since nothing
 * here ties an enum to its table.
 */
#pragma once

#include "core/enums/enum_names.h"

namespace zv {

// "virtual" is a C++ keyword, so that member is spelt virtual_.
enum class WarehouseType { storage, retail, distribution, coldStorage, virtual_ };

template <> struct EnumNames<WarehouseType> {
    // coldStorage is sent as cold_storage, and virtual_ drops its underscore in both texts, so the
    // C++ spelling does not tell either of them.
    static constexpr auto names = std::to_array<EnumName<WarehouseType>>({
        {WarehouseType::storage, "storage", "storage"},
        {WarehouseType::retail, "retail", "retail"},
        {WarehouseType::distribution, "distribution", "distribution"},
        {WarehouseType::coldStorage, "coldStorage", "cold_storage"},
        {WarehouseType::virtual_, "virtual", "virtual"},
    });
};

enum class WarehouseCapacityUnit { m3, pallet, sqm };

template <> struct EnumNames<WarehouseCapacityUnit> {
    // Only pallet has the same text twice: m3 is the identifier for cubic_meters and sqm the one
    // for square_meters.
    static constexpr auto names = std::to_array<EnumName<WarehouseCapacityUnit>>({
        {WarehouseCapacityUnit::m3, "m3", "cubic_meters"},
        {WarehouseCapacityUnit::pallet, "pallet", "pallet"},
        {WarehouseCapacityUnit::sqm, "sqm", "square_meters"},
    });
};

enum class SpecialHandlingType { hazmat, fragile, temperatureControlled };

template <> struct EnumNames<SpecialHandlingType> {
    static constexpr auto names = std::to_array<EnumName<SpecialHandlingType>>({
        {SpecialHandlingType::hazmat, "hazmat", "hazmat"},
        {SpecialHandlingType::fragile, "fragile", "fragile"},
        {SpecialHandlingType::temperatureControlled, "temperatureControlled", "temperature_controlled"},
    });
};

enum class TemperatureUnit { celsius, fahrenheit };

template <> struct EnumNames<TemperatureUnit> {
    static constexpr auto names = std::to_array<EnumName<TemperatureUnit>>({
        {TemperatureUnit::celsius, "celsius", "celsius"},
        {TemperatureUnit::fahrenheit, "fahrenheit", "fahrenheit"},
    });
};

// Kinds of places inside a warehouse.
enum class LocationType { zone, aisle, bay, shelf, bin };

template <> struct EnumNames<LocationType> {
    static constexpr auto names = std::to_array<EnumName<LocationType>>({
        {LocationType::zone, "zone", "zone"},
        {LocationType::aisle, "aisle", "aisle"},
        {LocationType::bay, "bay", "bay"},
        {LocationType::shelf, "shelf", "shelf"},
        {LocationType::bin, "bin", "bin"},
    });
};

} // namespace zv
