/*
 * Turns a captured exception into the text shown to the user, with a fixed text for anything not
 * derived from a known type.
 */
#include "feature/analytics/presentation/cubit/analytics_load.h"

namespace zv {

QString analyticsUserMessage(std::exception_ptr failure)
{
    try {
        // `failure` must not be null: rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        QString text = QString::fromUtf8(e.what());
        // "Exception: timed out" matches at 0, loses 11 characters and leaves "timed out".
        const int at = int(text.indexOf(QLatin1String("Exception: ")));
        if (at >= 0)
            text.remove(at, 11);
        return text.trimmed();
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace zv
