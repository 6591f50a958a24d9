#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

// Where new media comes from; the callers' pick actions understand both.
enum class MediaSource { gallery, camera };

// The kit's screen classes by logical window width.
enum class ScreenClass { watch, mobile, tablet, desktop };
ScreenClass screenClassForWidth(int logicalWidth);
// A window of 950 or more shows the source panels as a dialog, a narrower one as a sheet.
bool isDesktopContext(const QWidget *context);

using MediaPickAction = std::function<QCoro::Task<>(MediaSource)>;

// Asks where new images come from, then runs `pick`. In a dialog the pick runs while the
// dialog stays and the operation ends after it; a sheet closes first and the operation
// ends with it. Dismissing calls nothing. The console runs on desktops only, so the panel
// offers the library alone.
QCoro::Task<> showImageSourceModal(QWidget *context, MediaPickAction pick);
// Asks where a new video comes from; nothing when the panel is dismissed.
QCoro::Task<std::optional<MediaSource>> showVideoSourceSheet(QWidget *context, int maxMb = 50);

} // namespace zv
