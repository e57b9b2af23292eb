// The preferences: what a stored file gives (whatever lies at its name: nothing stops a start),
// the log-on entry that follows run at startup, and saving through a temporary so that a failed
// save keeps the old file.
#include "config/Preferences.h"
#include "platform/RunAtStartupEntry.h"

#include "CaseName.h"
#include "Files.h"
#include "ForkedChild.h"

#include <Logger/LogCapture.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kExecutable = QStringLiteral("/opt/Geodrift/Geodrift");
const QString kTag = QStringLiteral("Preferences::Preferences()");
const QByteArray kOldEntry = "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/place\n";

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/geodrift.desktop");
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

std::string quoted(const QString& text)
{
    return TestSupport::shellQuote(text.toStdString());
}

struct ReadCase
{
    const char* name;
    std::optional<QByteArray> file; // none: no file
    bool entryBefore;
    QString language;
    bool runAtStartup;
    enum Entry
    {
        Written,   // names the executable
        Untouched, // the old entry as it was
        Absent,
    } entry;
    QString logged; // "%1" is the file's path
    enum Place
    {
        Content, // file as given
        Folder,  // a folder at the file's name
        Fifo,    // a FIFO that no one writes
        IoError, // a link to a file whose read fails (EIO)
    } place = Content;
};

const QString kFailed = QStringLiteral("failed to read: %1: ");

// What the preferences held after construction and what was logged, as the child process that
// constructed them reports it.
struct ReadOutcome
{
    QString language;
    bool runAtStartup = false;
    QStringList logged; // "<tag>: <text>"
};

void makePlace(const ReadCase& c, const QString& path)
{
    switch (c.place) {
    case ReadCase::Content:
        if (c.file)
            write(path, *c.file);
        break;
    case ReadCase::Folder:
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    case ReadCase::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case ReadCase::IoError:
        // Reading a process's memory from offset 0 fails with EIO; fstat calls it a regular file.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
        break;
    }
}

// Constructs the preferences in a child process that has a 1 MiB stack (a reader that recurses
// once per level overflows it) and 30 s to finish (a reader that blocks is ended), so that a
// crash, an abort or a hang fails the case, not the test program.
std::optional<ReadOutcome> readInChild(const QString& path, const QString& outcomePath, int& status)
{
    status = TestSupport::runForked([&] {
        const rlimit stack{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_STACK, &stack);
        ::alarm(30);
        LogCapture capture;
        const Preferences preferences(path, kExecutable);
        QStringList lines{preferences.language(), preferences.runAtStartup() ? "1" : "0"};
        for (const LogCapture::Entry& entry : capture.entries())
            lines.append(entry.tag + QStringLiteral(": ") + entry.text);
        QFile outcome(outcomePath);
        return outcome.open(QIODevice::WriteOnly) && outcome.write(lines.join('\n').toUtf8()) > 0 ? 0 : 1;
    });
    if (status != 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(readAll(outcomePath).value_or(QByteArray())).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    return ReadOutcome{lines[0], lines[1] == QLatin1String("1"), lines.mid(2)};
}

class PreferencesReadTest : public testing::TestWithParam<ReadCase>
{};

TEST_P(PreferencesReadTest, ValuesEntryAndLog)
{
    const ReadCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    makePlace(c, path);
    QFile::remove(entryPath());
    if (c.entryBefore)
        write(entryPath(), kOldEntry);

    int status = 0;
    const std::optional<ReadOutcome> outcome =
        readInChild(path, folder.filePath(QStringLiteral("outcome")), status);

    // -1: ended by a signal (a crash, or the deadline); 100: an exception escaped.
    ASSERT_TRUE(outcome.has_value()) << "the start did not survive reading the file: " << status;
    EXPECT_EQ(outcome->language, c.language);
    EXPECT_EQ(outcome->runAtStartup, c.runAtStartup);
    const std::optional<QByteArray> entry = readAll(entryPath());
    switch (c.entry) {
    case ReadCase::Written:
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(entry->contains("\nExec=\"/opt/Geodrift/Geodrift\"\n")) << entry->constData();
        break;
    case ReadCase::Untouched:
        EXPECT_EQ(entry, kOldEntry);
        break;
    case ReadCase::Absent:
        EXPECT_FALSE(entry.has_value());
        break;
    }
    const QString logged =
        kTag + QStringLiteral(": ") + QString(c.logged).replace(QStringLiteral("%1"), path);
    EXPECT_TRUE(std::any_of(outcome->logged.begin(), outcome->logged.end(), [&](const QString& line) {
        return line.startsWith(logged);
    })) << qPrintable(outcome->logged.join('\n'));
    // Reading never writes the file.
    if (c.place == ReadCase::Content) {
        EXPECT_EQ(readAll(path), c.file);
    }
}

// What cannot be read gives what no file gives: run at startup on, a language read before the
// failure kept, and the log line with the cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesReadTest,
    testing::Values(
        ReadCase{"no file", std::nullopt, false, "", true, ReadCase::Written, kFailed},
        ReadCase{"language only", QByteArray(R"({"language": "de_DE"})"), false, "de_DE", true,
                 ReadCase::Written, kFailed},
        ReadCase{"false leaves an existing entry",
                 QByteArray(R"({"language": "he_IL", "run at startup": "false"})"), true, "he_IL", false,
                 ReadCase::Untouched, "current language he_IL, run at startup: 0"},
        ReadCase{"true writes the entry again",
                 QByteArray(R"({"language": "en_GB", "run at startup": "true"})"), true, "en_GB", true,
                 ReadCase::Written, "current language en_GB, run at startup: 1"},
        ReadCase{"zero is false", QByteArray(R"({"language": "de_DE", "run at startup": "0"})"), false,
                 "de_DE", false, ReadCase::Absent, "current language de_DE, run at startup: 0"},
        ReadCase{"yes is no boolean", QByteArray(R"({"language": "de_DE", "run at startup": "yes"})"), false,
                 "de_DE", true, ReadCase::Written, kFailed},
        ReadCase{"broken JSON", QByteArray(R"({"language": "de_DE", )"), true, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1(1): ")},
        ReadCase{"empty", QByteArray(""), true, "", true, ReadCase::Written, kFailed},
        ReadCase{"wrong types", QByteArray(R"({"language": "de_DE", "run at startup": {"on": true}})"), false,
                 "de_DE", true, ReadCase::Written, kFailed},
        ReadCase{"I/O error", std::nullopt, false, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1: cannot read file: "), ReadCase::IoError},
        ReadCase{"a folder", std::nullopt, false, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1: not a regular file"), ReadCase::Folder},
        ReadCase{"a FIFO", std::nullopt, true, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1: not a regular file"), ReadCase::Fifo},
        // Below the size bound, far beyond the nesting bound.
        ReadCase{"60 KiB of brackets", QByteArray(60 * 1024, '['), false, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1: nested deeper than 32 levels")},
        ReadCase{"33 levels in a language",
                 QByteArray(R"({"language": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[")"
                            R"(, "run at startup": "false"})"),
                 false, "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", false, ReadCase::Absent,
                 "current language [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[, run at startup: 0"},
        ReadCase{"over the size bound", QByteArray(R"({"a":)").repeated(300000), false, "", true,
                 ReadCase::Written, kFailed + QStringLiteral("%1: larger than 65536 bytes")},
        ReadCase{"1 KiB language",
                 QByteArray(R"({"language": ")") + QByteArray(1024, 'x') +
                     QByteArray(R"(", "run at startup": "false"})"),
                 false, "", true, ReadCase::Written,
                 kFailed + QStringLiteral("%1: language longer than 64 characters")},
        ReadCase{"64 characters are a language",
                 QByteArray(R"({"language": ")") + QStringLiteral("ü").repeated(64).toUtf8() +
                     QByteArray(R"(", "run at startup": "false"})"),
                 false, QStringLiteral("ü").repeated(64), false, ReadCase::Absent,
                 QStringLiteral("current language ") + QStringLiteral("ü").repeated(64)}),
    TestSupport::CaseName());

TEST(Preferences, SettersAnswerWhetherTheValueChanged)
{
    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("preferences.json")),
          R"({"language": "de_DE", "run at startup": "true"})");
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")), kExecutable);
    write(entryPath(), kOldEntry);
    LogCapture capture;

    EXPECT_FALSE(preferences.setLanguage(QStringLiteral("de_DE")));
    EXPECT_FALSE(preferences.setRunAtStartup(true));
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_EQ(readAll(entryPath()), kOldEntry); // an unchanged value leaves the entry alone

    EXPECT_TRUE(preferences.setLanguage(QStringLiteral("he_IL")));
    EXPECT_TRUE(capture.contains(kTag, QStringLiteral("changing language from: de_DE to: he_IL")));
    EXPECT_TRUE(preferences.setRunAtStartup(false));
    EXPECT_TRUE(capture.contains(kTag, QStringLiteral("changing run at startup from: 1 to: 0")));
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(preferences.setRunAtStartup(true));
    EXPECT_TRUE(readAll(entryPath())->contains("Exec=\"/opt/Geodrift/Geodrift\""));
}

TEST(Preferences, SaveWritesIndentedJsonThatIsReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    Preferences preferences(path, kExecutable);
    preferences.setLanguage(QStringLiteral("he_IL"));
    preferences.setRunAtStartup(false);
    LogCapture capture;

    ASSERT_TRUE(preferences.Save());

    EXPECT_TRUE(capture.contains(QStringLiteral("Preferences::Save()"),
                                 QStringLiteral("saved preferences to: ") + path));
    // Two string members in this order, one a line, indented by four blanks.
    const std::string check =
        "import json, sys\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "members = json.loads(text, object_pairs_hook=list)\n"
        "assert members == [('language', 'he_IL'), ('run at startup', 'false')], members\n"
        "lines = text.splitlines()\n"
        "assert lines[1] == '    \"language\": \"he_IL\",' and lines[2] == '    \"run at startup\": "
        "\"false\"', lines\n";
    std::string output;
    EXPECT_EQ(TestSupport::run(GEODRIFT_PYTHON3 " -c " + TestSupport::shellQuote(check) + " " + quoted(path) +
                                   " 2>&1",
                               &output),
              0)
        << output;

    const Preferences reread(path, kExecutable);
    EXPECT_EQ(reread.language(), QStringLiteral("he_IL"));
    EXPECT_FALSE(reread.runAtStartup());
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

TEST(Preferences, SaveWithoutLanguageWritesAnEmptyOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    Preferences preferences(path, kExecutable);
    ASSERT_TRUE(preferences.Save());
    const std::string check =
        "import json, sys\n"
        "assert json.load(open(sys.argv[1])) == {'language': '', 'run at startup': 'true'}\n";
    std::string output;
    EXPECT_EQ(TestSupport::run(GEODRIFT_PYTHON3 " -c " + TestSupport::shellQuote(check) + " " + quoted(path) +
                                   " 2>&1",
                               &output),
              0)
        << output;
}

// A write that fails half way (here the file size limit; a full disk fails the same writes) must
// not replace the stored preferences, and Save must say so.
TEST(Preferences, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    const QByteArray old = R"({"language": "de_DE", "run at startup": "false"})";
    write(path, old);
    Preferences preferences(path, kExecutable);
    preferences.setLanguage(QStringLiteral("he_IL"));

    const int status = TestSupport::runForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return preferences.Save() ? 1 : 0;
    });

    EXPECT_EQ(status, 0) << "Save answered true";
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

// A save killed before its rename leaves its temporary ("<file>.tmp<pid>_<n>"); the next save
// clears it away and touches nothing else in the folder.
TEST(Preferences, SaveRemovesTheTemporaryOfAKilledSave)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    write(path + QStringLiteral(".tmp4242_0"), R"({"language": "de)");
    write(folder.filePath(QStringLiteral("preferences.json.tmp")), "not one of ours");
    Preferences preferences(path, kExecutable);

    ASSERT_TRUE(preferences.Save());

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("preferences.json"), QStringLiteral("preferences.json.tmp")}));
}

TEST(Preferences, SaveIntoAFolderThatIsAFileFails)
{
    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("data")), "a file where the data folder belongs");
    const QString path = folder.filePath(QStringLiteral("data/preferences.json"));
    Preferences preferences(path, kExecutable);
    LogCapture capture;
    EXPECT_FALSE(preferences.Save());
    EXPECT_TRUE(
        capture.contains(QStringLiteral("Preferences::Save()"),
                         QStringLiteral("failed to save preferences to: ") + path + QStringLiteral(": ")));
}

struct EntryCase
{
    const char* name;
    QString executable;
    QByteArray exec; // the Exec= line
};

class AutostartEntryTest : public testing::TestWithParam<EntryCase>
{};

// The entry is a valid desktop entry whose Exec= quotes the path as the freedesktop.org format
// asks (quoting escapes, then string escapes, then "%%").
TEST_P(AutostartEntryTest, QuotesTheExecutableAndValidates)
{
    const EntryCase& c = GetParam();
    ASSERT_TRUE(updateRunAtStartupEntry(true, c.executable));
    const std::optional<QByteArray> entry = readAll(entryPath());
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->split('\n').contains(c.exec)) << entry->constData();
    std::string output;
    EXPECT_EQ(TestSupport::run("desktop-file-validate " + quoted(entryPath()) + " 2>&1", &output), 0)
        << output;
    EXPECT_TRUE(output.empty()) << output;

    ASSERT_TRUE(updateRunAtStartupEntry(false, c.executable));
    EXPECT_FALSE(QFile::exists(entryPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartEntryTest,
    testing::Values(EntryCase{"plain path", "/opt/Geodrift/Geodrift", R"(Exec="/opt/Geodrift/Geodrift")"},
                    EntryCase{"path with a blank", "/home/user/My Programs/Geodrift",
                              R"(Exec="/home/user/My Programs/Geodrift")"},
                    EntryCase{"reserved characters", "/opt/a \"b\" $c `d` e\\f 100%/Geodrift",
                              R"(Exec="/opt/a \\"b\\" \\$c \\`d\\` e\\\\f 100%%/Geodrift")"},
                    EntryCase{"non-ASCII", QStringLiteral("/home/jürgen/Programme/Geodrift"),
                              QStringLiteral("Exec=\"/home/jürgen/Programme/Geodrift\"").toUtf8()}),
    TestSupport::CaseName());

TEST(AutostartEntry, RefusesWhatCannotBeNamedAndLogsFailures)
{
    QFile::remove(entryPath());
    LogCapture capture;
    EXPECT_FALSE(updateRunAtStartupEntry(true, QStringLiteral("/opt/new\nline/Geodrift")));
    EXPECT_FALSE(updateRunAtStartupEntry(true, QStringLiteral("relative/Geodrift")));
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_EQ(capture.entries().size(), 2u);
    // Removing an entry that is not there is no failure.
    EXPECT_TRUE(updateRunAtStartupEntry(false, kExecutable));

    // The autostart folder's place is taken by a file.
    QTemporaryDir config;
    write(config.filePath(QStringLiteral("autostart")), "not a folder");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    capture.clear();
    EXPECT_FALSE(updateRunAtStartupEntry(true, kExecutable));
    qputenv("XDG_CONFIG_HOME", saved);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries().front().level, 4u);
    EXPECT_TRUE(capture.entries().front().text.contains(QStringLiteral("autostart")));
}

} // namespace
