#pragma once

#include <QDateTime>
#include <QString>

namespace zv::testing {
struct FakeRequest;
}

namespace zv::standin {

// One line of the stand-in's request log: time, method, path with query, status, milliseconds
// and the body cut at 2 KB, with passwords, tokens and codes blanked as the console's own log
// blanks them.
QString requestLogLine(const testing::FakeRequest &request, int status, qint64 elapsedMs, const QDateTime &at);

} // namespace zv::standin
