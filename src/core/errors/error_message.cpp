/*
 * Turns a caught failure into the text a user sees. The exception_ptr overload rethrows to get a
 * reference and hands it to the other, which tries one source of text after another and moves on
 * when a source is missing or empty.
 */
#include "core/errors/error_message.h"

#include "core/errors/app_exception.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"

namespace zv {

QString errorMessage(const std::exception &error)
{
    const auto *failure = dynamic_cast<const AppException *>(&error);
    if (!failure)
        return t("error.generic");
    if (LocaleService::instance().isKhmer() && failure->messageKh() && !failure->messageKh()->isEmpty())
        return *failure->messageKh();
    if (failure->apiMessageKey() && !failure->apiMessageKey()->isEmpty()) {
        const QString key = QString(u"apiError." % *failure->apiMessageKey());
        if (Translator::instance().has(key))
            return t(key);
    }
    if (const auto own = failure->messageKey())
        return t(*own);
    return failure->message();
}

QString errorMessage(std::exception_ptr error)
{
    // std::rethrow_exception() on a null pointer is undefined, so null is answered first.
    if (!error)
        return t("error.generic");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
        return t("error.generic");
    }
}

} // namespace zv
