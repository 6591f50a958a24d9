#include "core/services/locale_service.h"

#include "core/services/translator.h"

namespace zv {

LocaleService &LocaleService::instance()
{
    static LocaleService service;
    return service;
}

void LocaleService::init(Preferences &preferences, const QLocale &system)
{
    QString code = appLanguagePref.get(preferences);
    if (code.isEmpty()) {
        // Not stored: nothing is written, so a later change of the system language still counts.
        code = QLocale::languageToCode(system.language());
        if (!Translator::supportedLanguages().contains(code))
            code = QStringLiteral("en");
    }
    m_code = code;
    Translator::instance().setLanguage(code);
}

void LocaleService::updateLocale(const QLocale &locale, Preferences &preferences)
{
    m_code = QLocale::languageToCode(locale.language());
    Translator::instance().setLanguage(m_code);
    appLanguagePref.set(m_code, preferences);
}

} // namespace zv
