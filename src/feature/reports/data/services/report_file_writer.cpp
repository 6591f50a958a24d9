#include "feature/reports/data/services/report_file_writer.h"

#include "core/utils/worker.h"

#include <QSaveFile>

#include <stdexcept>
#include <utility>

namespace zv {

void ReportFileWriter::writeBytesNow(const QString &path, const QByteArray &bytes)
{
    // Unbuffered, so that a failed write reports the system's reason (a full disk says so)
    // rather than one lost in a later flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
    // A short write is followed by another for the rest, which then fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw std::runtime_error(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
        done += written;
    }
    if (!file.commit())
        throw std::runtime_error(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
}

QCoro::Task<void> ReportFileWriter::writeBytes(QString path, QByteArray bytes, QString mimeType)
{
    Q_UNUSED(mimeType);
    co_await worker::run(nullptr, [path = std::move(path), bytes = std::move(bytes)] { writeBytesNow(path, bytes); });
}

QCoro::Task<void> ReportFileWriter::writeString(QString path, QString text, QString mimeType)
{
    co_await writeBytes(std::move(path), text.toUtf8(), std::move(mimeType));
}

} // namespace zv
