#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The process's own memory figures for the upload benchmarks, from /proc.
namespace zv::bench {

// A "/proc/self/status" field in KiB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// Resets the peak resident figure where the kernel allows it.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace zv::bench
