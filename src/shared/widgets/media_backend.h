#pragma once

namespace zv {

// Picks Qt's FFmpeg media backend unless QT_MEDIA_BACKEND says otherwise. Qt 6.4 defaults to
// GStreamer, which crashes when its plugins are missing; the FFmpeg backend decodes on its
// own. Takes effect only before the first player or camera of the process.
void preferFfmpegMediaBackend();

} // namespace zv
