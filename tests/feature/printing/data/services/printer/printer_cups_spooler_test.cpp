#include "feature/printing/data/services/printer/raw_print_spooler.h"
#include "support/printer_sink.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace zv {
namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A raw queue of the machine's CUPS aimed at a loopback sink: the job's bytes arrive as sent.
TEST(CupsSpooler, ARawJobReachesThePrinterOfItsQueue)
{
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    if (lpadmin.isEmpty() || cupsd.isEmpty())
        GTEST_SKIP() << "cupsd or lpadmin is missing: the spooler check needs a running CUPS";
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    const QString queue = QStringLiteral("zv-test-%1").arg(QCoreApplication::applicationPid());
    if (!run(lpadmin, {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("socket://127.0.0.1:%1").arg(sink.port())}))
        GTEST_SKIP() << "lpadmin cannot add a queue (is cupsd running and may this user administer it?)";
    const std::unique_ptr<RawPrintSpooler> spooler = RawPrintSpooler::createPlatform();
    bool listed = false;
    for (const DiscoveredPrinter &p : spooler->printers())
        listed = listed || p.address == queue;
    EXPECT_TRUE(listed);
    const QByteArray job("\x1b@raw receipt\n\x1dV\x01", 18);
    EXPECT_NO_THROW(spooler->sendRaw(queue, job, QStringLiteral("Receipt-R-1")));
    EXPECT_TRUE(testing::waitUntil([&] { return sink.allBytes().contains(job); }, 60000));
    run(lpadmin, {QStringLiteral("-x"), queue});
}

} // namespace
} // namespace zv
