/*
 * Holds a lookup's progress, hits and error, with the linked customer stored apart from the hits
 * so that a new search leaves it in place.
 */
#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class CustomerStatus { initial, searching, found, linked, error };

struct CustomerState {
    CustomerStatus status = CustomerStatus::initial;
    QList<PosCustomerEntity> results{};
    std::optional<PosCustomerEntity> linkedCustomer{};
    std::optional<QString> errorMessage{};

    bool operator==(const CustomerState &) const = default;
};

} // namespace zv
