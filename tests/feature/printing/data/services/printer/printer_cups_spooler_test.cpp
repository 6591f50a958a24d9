#include "feature/printing/data/services/printer/raw_print_spooler.h"
#include "support/printer_sink.h"
#include "support/private_cupsd.h"
#include "support/wait.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv {
namespace {

// The test's own cupsd, which libcups reaches through CUPS_SERVER for as long as the test runs.
class CupsSpooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::PrivateCupsd::daemonPath().isEmpty())
            GTEST_SKIP() << "cupsd is not installed";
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
    std::optional<QByteArray> m_previousServer;
};

// A raw queue aimed at a loopback sink: the job's bytes arrive as sent.
TEST_F(CupsSpooler, ARawJobReachesThePrinterOfItsQueue)
{
    testing::PrinterSink sink;
    ASSERT_TRUE(sink.start());
    const QString queue = QStringLiteral("zv-receipts");
    ASSERT_TRUE(cupsd.addRawQueue(queue, QStringLiteral("socket://127.0.0.1:%1").arg(sink.port())))
        << cupsd.error().toStdString();
    const std::unique_ptr<RawPrintSpooler> spooler = RawPrintSpooler::createPlatform();
    bool listed = false;
    for (const DiscoveredPrinter &p : spooler->printers())
        listed = listed || p.address == queue;
    EXPECT_TRUE(listed);
    const QByteArray job("\x1b@raw receipt\n\x1dV\x01", 18);
    ASSERT_NO_THROW(spooler->sendRaw(queue, job, QStringLiteral("Receipt-R-1")));
    ASSERT_TRUE(testing::waitUntil([&] { return sink.connectionCount() > 0 && sink.isClosed(0); }, 60000))
        << cupsd.error().toStdString();
    EXPECT_EQ(sink.jobs(), QList<QByteArray>{job});
    EXPECT_TRUE(cupsd.removeQueue(queue)) << cupsd.error().toStdString();
}

} // namespace
} // namespace zv
