#pragma once

#include <QByteArray>
#include <QString>

namespace QCoro {
template <typename T> class Task;
}

namespace zv {

// Writes a finished export to the chosen path. The MIME type is accepted and does not change
// the file. A failure leaves no half-written file behind, and no folder is created.
class ReportFileWriter {
public:
    static QCoro::Task<void> writeBytes(QString path, QByteArray bytes, QString mimeType);
    static QCoro::Task<void> writeString(QString path, QString text, QString mimeType);

    // The blocking write; throws std::runtime_error with the reason.
    static void writeBytesNow(const QString &path, const QByteArray &bytes);
};

} // namespace zv
