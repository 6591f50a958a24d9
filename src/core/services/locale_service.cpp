#include "core/services/locale_service.h"

#include "core/services/translator.h"

namespace zv {

LocaleService &LocaleService::instance()
{
    static LocaleService service;
    return service;
}

void LocaleService::init(Preferences &preferences)
{
    const QString stored = appLanguagePref.get(preferences);
    if (stored.isEmpty())
        return;
    m_code = stored;
    Translator::instance().setLanguage(stored);
}

void LocaleService::updateLocale(const QLocale &locale, Preferences &preferences)
{
    m_code = QLocale::languageToCode(locale.language());
    Translator::instance().setLanguage(m_code);
    appLanguagePref.set(m_code, preferences);
}

} // namespace zv
