#pragma once

#include <QString>

#include <optional>

namespace zv::notification {

// The picked picture as a JPEG at quality 85 in `folder`, under the picked file's base name.
// None when the file is no picture. It decodes and writes files: run it off the interface thread.
std::optional<QString> reencodeForUpload(const QString &picked, const QString &folder);

} // namespace zv::notification
