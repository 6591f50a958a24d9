#include "printer_job_log.h"

#include "support/printer_sink.h"

#include <QDebug>
#include <QSet>

namespace zv::standin {

QStringList printableLines(const QByteArray &job)
{
    QStringList lines;
    QString line;
    const auto flush = [&] {
        if (line.trimmed().size() >= 2)
            lines << line.trimmed();
        line.clear();
    };
    for (qsizetype i = 0; i < job.size(); ++i) {
        const uchar c = uchar(job.at(i));
        if (c == 0x1B || c == 0x1D) {
            ++i; // the command letter; its argument bytes are not text either
            continue;
        }
        if (c == '\n') {
            flush();
        } else if (c >= 0x20 && c < 0x7F) {
            line += QLatin1Char(char(c));
        }
    }
    flush();
    return lines;
}

void logPrinterJobs(const zv::testing::PrinterSink &sink)
{
    static QSet<int> finished;
    static int jobNumber = 0;
    const QList<QByteArray> jobs = sink.jobs();
    // Only a closed connection is final: the one a connection check keeps open carries the
    // test page that follows, while the readiness probe opened after it closes first.
    for (int i = 0; i < int(jobs.size()); ++i) {
        if (finished.contains(i) || !sink.isClosed(i))
            continue;
        finished.insert(i);
        const QByteArray &job = jobs.at(i);
        if (job.isEmpty())
            continue;
        qInfo().noquote() << QStringLiteral("[StandIn] printer job %1: %2 bytes").arg(++jobNumber).arg(job.size());
        for (const QString &text : printableLines(job))
            qInfo().noquote() << QStringLiteral("[StandIn]   ") + text;
    }
}

} // namespace zv::standin
