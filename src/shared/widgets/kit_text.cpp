/*
 * Prefers the translator's text for a Latin-1 key, otherwise decodes the fallback as UTF-8.
 */
#include "shared/widgets/kit_text.h"

#include "core/services/translator.h"

namespace zv {

QString kitText(const char *key, const char *fallback)
{
    const QString k = QString::fromLatin1(key);
    return Translator::instance().has(k) ? t(k) : QString::fromUtf8(fallback);
}

} // namespace zv
