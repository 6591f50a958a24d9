#include "core/network/application_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zv::testing {
namespace {

constexpr char kChild[] = "ZV_APPLICATION_NETWORK_CHILD";

// Declared before the check below so that it is destroyed after it.
QPointer<QNetworkAccessManager> childNetwork;

// Runs after main has returned, when the application object is gone: the network must be too.
struct AfterTheApplication {
    ~AfterTheApplication()
    {
        if (qEnvironmentVariableIsSet(kChild))
            std::_Exit(childNetwork.isNull() ? 0 : 3);
    }
} afterTheApplication;

TEST(ApplicationNetwork, ChildTakesTheNetwork)
{
    if (!qEnvironmentVariableIsSet(kChild))
        GTEST_SKIP() << "run by IsGoneBeforeTheApplicationObject in a process of its own";
    childNetwork = applicationNetwork();
    ASSERT_FALSE(childNetwork.isNull());
    EXPECT_EQ(applicationNetwork(), childNetwork.data());
}

// A manager's worker thread that outlives the application object crashed the process on exit.
TEST(ApplicationNetwork, IsGoneBeforeTheApplicationObject)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ApplicationNetwork.ChildTakesTheNetwork")});
    ASSERT_TRUE(child.waitForFinished(180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

} // namespace
} // namespace zv::testing
