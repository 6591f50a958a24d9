#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zv {

enum class PosShiftStatus { open, closed };

// A cashier's shift on a terminal. The session store keeps the open one, so it lives in the
// core; the point of sale uses the same record.
struct PosShiftEntity {
    QString id{}; // may be empty
    QString terminalId{};
    QString cashierId{};
    double openingFloat = 0.0;
    std::optional<double> closingCash{};
    PosShiftStatus status = PosShiftStatus::open;
    QDateTime openedAt{};
    std::optional<QDateTime> closedAt{};
    std::optional<QString> notes{};

    bool operator==(const PosShiftEntity &) const = default;
};

size_t qHash(const PosShiftEntity &shift, size_t seed = 0);

// A shift that can take sales: present, open, and with an id and a terminal id that are not
// blank. Whose shift it is stays the caller's question.
bool isUsablePosShift(const std::optional<PosShiftEntity> &shift);

} // namespace zv
