#pragma once

#include "core/storage/preferences.h"

#include <QLocale>
#include <QString>

namespace zv {

// The interface language chosen by the user ("en", "km", "ar"), kept across restarts.
inline const Pref<QString> appLanguagePref{"app_language", QString()};

// Mirrors the interface language so that code without a view can ask whether it is Khmer
// (failure texts prefer the service's Khmer message then). init() sets the same language here
// and in the Translator, so service texts and the interface never disagree.
class LocaleService {
public:
    static LocaleService &instance();

    // Restores the stored language here and in the Translator; without a stored choice both
    // take the system's language when it is supported, else English. Start-up calls it right
    // after loading the translations.
    void init(Preferences &preferences = Preferences::shared(), const QLocale &system = QLocale::system());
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
