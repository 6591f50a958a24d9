#pragma once

#include <QString>

namespace zv {

// Cambodian phone numbers in the local grouped form ("012 345 678").
class KhPhoneFormatter {
public:
    // Drops the country code (+855, 00855, 8550), writes the leading 0 and groups 9- or
    // 10-digit numbers 3-3-rest. Several numbers separated by "/" or "," are each formatted
    // and joined with " / " (empty ones dropped). Text without digits comes back trimmed.
    static QString forDisplay(const QString &text);
};

} // namespace zv
