#pragma once

#include <QJsonValue>
#include <QString>

namespace zv::standin {

// The stand-in keeps every picture ("/media/...") and page a banner links to ("/pages/...") as a
// path on itself, since the port is known only once it listens; each answer leaves with those
// paths made absolute on `origin`.
QJsonValue withOwnOrigin(const QJsonValue &value, const QString &origin);

} // namespace zv::standin
