/*
 * Sends a raw job through the platform spooler to a private cupsd, whose queue points at a local
 * socket sink, and compares the bytes that arrive. The fixture starts the daemon and directs
 * libcups to it through CUPS_SERVER, then restores the variable. The same test checks that libcups
 * is loaded only on first use.
 */
#include "feature/printing/data/services/printer/raw_print_spooler.h"
#include "support/printer_sink.h"
#include "support/private_cupsd.h"
#include "support/wait.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv {
namespace {

// Looks for libcups among the files mapped into this process. It also returns false where
// /proc/self/maps can't be opened, so callers check that the file exists before they rely on the
// answer.
bool cupsSpoolerTestLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcups.so");
}

// The test's own cupsd, which libcups reaches through CUPS_SERVER for as long as the test runs.
class CupsSpooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::PrivateCupsd::daemonPath().isEmpty())
            GTEST_SKIP() << "cupsd is not installed";
        // Saved before the variable is changed below.
        m_previousServer = qEnvironmentVariableIsSet("CUPS_SERVER") ? std::optional(qgetenv("CUPS_SERVER")) : std::nullopt;
        ASSERT_TRUE(cupsd.start()) << cupsd.error().toStdString();
        qputenv("CUPS_SERVER", cupsd.socketPath().toLocal8Bit());
    }
    void TearDown() override
    {
        cupsd.stop();
        if (m_previousServer)
            qputenv("CUPS_SERVER", *m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
    }

    testing::PrivateCupsd cupsd;

private:
    // Empty when the variable was not set, which differs from set to an empty string: TearDown
    // then removes it instead of writing it back.
    std::optional<QByteArray> m_previousServer;
};

// A raw queue aimed at a loopback sink: the job's bytes arrive as sent. The spooler's library
// is loaded by its first call, not with the program.
TEST_F(CupsSpooler, ARawJobReachesThePrinterOfItsQueue)
{
    // If something in the same process has already loaded the library, the check after
    // createPlatform would prove nothing and is left out.
    const bool loadedBefore = cupsSpoolerTestLibraryMapped();
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    const QString queue = QStringLiteral("zv-receipts");
    ASSERT_TRUE(cupsd.addRawQueue(queue, QStringLiteral("socket://127.0.0.1:%1").arg(sink.port())))
        << cupsd.error().toStdString();
    const std::unique_ptr<RawPrintSpooler> spooler = RawPrintSpooler::createPlatform();
    if (!loadedBefore && QFile::exists(QStringLiteral("/proc/self/maps")))
        EXPECT_FALSE(cupsSpoolerTestLibraryMapped());
    bool listed = false;
    for (const DiscoveredPrinter &p : spooler->printers())
        listed = listed || p.address == queue;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(!QFile::exists(QStringLiteral("/proc/self/maps")) || cupsSpoolerTestLibraryMapped());
    const QByteArray job("\x1b@raw receipt\n\x1dV\x01", 18);
    ASSERT_NO_THROW(spooler->sendRaw(queue, job, QStringLiteral("Receipt-R-1")));
    // The daemon delivers the job on its own, so the test waits until the sink's first connection
    // has closed before it compares the bytes.
    ASSERT_TRUE(testing::waitUntil([&] { return sink.connectionCount() > 0 && sink.isClosed(0); }, 60000))
        << cupsd.error().toStdString();
    EXPECT_EQ(sink.jobs(), QList<QByteArray>{job});
    EXPECT_TRUE(cupsd.removeQueue(queue)) << cupsd.error().toStdString();
}

} // namespace
} // namespace zv
