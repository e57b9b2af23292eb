/*
 * Drives LogFile against real files in a temporary folder and reads them back: appending,
 * truncating, making folders, retrying after a failed opening, and rotation. The results of write
 * are checked as well, since they are how a caller learns that a line was lost.
 */
#include "output/LogFile.h"
#include "LogFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using LoggerDetail::LogFile;
using LoggerTests::readLines;

namespace {

class LogFileTest : public testing::Test
{
protected:
    void writeExisting(const QByteArray& content)
    {
        QFile file(iPath);
        // WriteOnly empties a file that already exists. A failed ASSERT leaves only this helper;
        // the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir iDir;
    QString iPath = iDir.filePath(QStringLiteral("Log.txt"));
};

TEST_F(LogFileTest, AppendsToAnExistingFile)
{
    writeExisting("old\n");
    LogFile file;
    file.setPath(iPath, false);
    EXPECT_TRUE(file.write("new\n"));
    EXPECT_EQ(readLines(iPath), (QStringList{"old", "new"}));
}

TEST_F(LogFileTest, TruncateBeginsEmpty)
{
    writeExisting("old\n");
    LogFile file;
    file.setPath(iPath, true);
    EXPECT_TRUE(file.write("new\n"));
    EXPECT_EQ(readLines(iPath), QStringList{"new"});
}

TEST_F(LogFileTest, MakesMissingFolders)
{
    const QString deep = iDir.filePath(QStringLiteral("Data/Logs/Log.txt"));
    LogFile file;
    file.setPath(deep, false);
    EXPECT_TRUE(file.write("line\n"));
    EXPECT_EQ(readLines(deep), QStringList{"line"});
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsTriedAgainLater)
{
    // A regular file where the folder should be.
    const QString blocker = iDir.filePath(QStringLiteral("Logs"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. While
    // it stands there, the folder of the same name cannot be made.
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString path = blocker + QStringLiteral("/Log.txt");

    LogFile file;
    file.setPath(path, false);
    // This write tries to open the path again and fails too. The line is not kept for later, so
    // only "kept" is in the file at the end.
    EXPECT_FALSE(file.write("lost\n"));
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(file.write("kept\n"));
    EXPECT_EQ(readLines(path), QStringList{"kept"});
}

TEST_F(LogFileTest, AFullFileIsKeptAsTheOneBeforeAndANewOneBegun)
{
    LogFile file(100);
    file.setPath(iPath, false);
    QStringList written;
    for (int i = 0; i < 12; ++i) {
        const QString line =
            QStringLiteral("line %1 %2").arg(i, 2, 10, QLatin1Char('0')).arg(QString(20, 'x'));
        written << line;
        ASSERT_TRUE(file.write(line.toUtf8() + '\n'));
    }
    const QStringList previous = readLines(iPath + QStringLiteral(".1"));
    const QStringList current = readLines(iPath);
    ASSERT_FALSE(previous.isEmpty());
    EXPECT_LE(QFileInfo(iPath).size(), 100);
    // Rotation comes after the write, so the old file may pass the limit by part of a line; 32
    // leaves room for one of 29 bytes.
    EXPECT_LE(QFileInfo(iPath + QStringLiteral(".1")).size(), 100 + 32);
    // The two files hold the newest lines, without gaps or repeats.
    const QStringList kept = previous + current;
    EXPECT_EQ(kept, written.mid(written.size() - kept.size()));
}

} // namespace
