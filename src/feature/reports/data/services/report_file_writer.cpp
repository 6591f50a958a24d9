#include "feature/reports/data/services/report_file_writer.h"

#include "core/utils/worker.h"

#include <QSaveFile>

#include <stdexcept>
#include <utility>

namespace zv {

void ReportFileWriter::writeBytesNow(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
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
