/*
 * Sets QT_MEDIA_BACKEND to ffmpeg when it is unset or empty, checking once per process.
 */
#include "shared/widgets/media_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace zv {

void preferFfmpegMediaBackend()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    Q_UNUSED(done)
}

} // namespace zv
