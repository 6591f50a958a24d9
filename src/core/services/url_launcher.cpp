/*
 * Passes a link to the desktop's own handler through QDesktopServices.
 */
#include "core/services/url_launcher.h"

#include <QDesktopServices>

namespace zv {

bool SystemUrlLauncher::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace zv
