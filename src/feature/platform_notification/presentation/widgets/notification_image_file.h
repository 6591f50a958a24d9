#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zv::notification {

// The picked picture as a JPEG at quality 85 in `folder`, under the picked file's base name;
// runs off the interface thread. None when the file is no picture.
QCoro::Task<std::optional<QString>> reencodeForUpload(QString picked, QString folder);

} // namespace zv::notification
