#pragma once

#include "core/storage/preferences.h"

#include <QLocale>
#include <QString>

namespace zv {

// The interface language chosen by the user ("en", "km", "ar"), kept across restarts.
inline const Pref<QString> appLanguagePref{"app_language", QString()};

// Mirrors the interface language so that code without a view can ask whether it is Khmer
// (failure texts prefer the service's Khmer message then). "km" until init() finds a stored
// choice or updateLocale() is called.
class LocaleService {
public:
    static LocaleService &instance();

    // Restores the stored language, when there is one, here and in the Translator. Start-up
    // calls it right after loading the translations.
    void init(Preferences &preferences = Preferences::shared());
    // The user picked a language: it becomes current here and in the Translator, and is stored.
    void updateLocale(const QLocale &locale, Preferences &preferences = Preferences::shared());

    QString languageCode() const { return m_code; }
    // Exactly "km" (not "KM", not "km_KH").
    bool isKhmer() const { return m_code == u"km"; }

    // Tests start from a fresh state.
    void resetForTesting() { m_code = QStringLiteral("km"); }

private:
    LocaleService() = default;
    QString m_code = QStringLiteral("km");
};

} // namespace zv
