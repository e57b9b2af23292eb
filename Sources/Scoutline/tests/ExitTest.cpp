// Discoveries end with the application: run a program that quits or destroys its application
// object while a discovery polls, and check that it ends cleanly.
#include <gtest/gtest.h>

#include <QProcess>

namespace {

class ExitTest : public testing::TestWithParam<const char*>
{};

TEST_P(ExitTest, DiscoveryStopsWithTheApplication)
{
    QProcess probe;
    probe.start(QStringLiteral(SCOUTLINE_EXIT_PROBE), {QString::fromLatin1(GetParam())});
    ASSERT_TRUE(probe.waitForFinished(10000));
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("QThread"))) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Exit, ExitTest, testing::Values("quit", "destroy"),
                         [](const testing::TestParamInfo<const char*>& info) { return info.param; });

} // namespace
