#pragma once

#include <QByteArray>
#include <QStringList>

namespace zv::testing {
class PrinterSink;
}

namespace zv::standin {

// Logs each finished job of the sink once: "[StandIn] printer job <n>: <bytes> bytes",
// then its printable lines. Connections without bytes (readiness probes) are skipped.
void logPrinterJobs(const zv::testing::PrinterSink &sink);

// The text lines of a command stream, without the commands' own bytes.
QStringList printableLines(const QByteArray &job);

} // namespace zv::standin
