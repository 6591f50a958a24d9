#pragma once

#include <QString>

#include <optional>

namespace zv {

// The checks of a new staff account's form, run when it is submitted. Each gives the message
// key with its count, or none when the text passes.
struct StaffFieldError {
    QString key;
    QString count; // empty: no count
    bool operator==(const StaffFieldError &) const = default;
};
std::optional<StaffFieldError> staffRequiredError(const QString &text);
std::optional<StaffFieldError> staffEmailError(const QString &text);
std::optional<StaffFieldError> staffUserNameError(const QString &text);
// Counted as typed: blanks are characters of a password.
std::optional<StaffFieldError> staffPasswordError(const QString &text);
// A phone is optional; one given holds digits (6 to 15 of them) and only the marks written
// between them: blanks, "-", ".", brackets and one leading "+".
std::optional<StaffFieldError> staffPhoneError(const QString &text);
// The error's text, its count filled in.
QString staffFieldMessage(const StaffFieldError &error);

} // namespace zv
