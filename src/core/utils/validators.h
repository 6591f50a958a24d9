#pragma once

#include <QString>

#include <optional>

namespace zv {

// Checks of sign-in form fields: none when the value is valid, else the message to show
// (fixed English texts).
class Validators {
public:
    // An e-mail address or a phone number of 10 to 15 digits with an optional "+".
    static std::optional<QString> validateIdentifier(const std::optional<QString> &value);
    // At least 8 characters with an upper- and a lower-case ASCII letter, a digit and one of
    // ! @ # $ % ^ & * ( ) , . ? " : { } | < >.
    static std::optional<QString> validatePassword(const std::optional<QString> &value);
};

} // namespace zv
