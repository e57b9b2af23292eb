// The end-to-end tests' probe: it answers, from the GUI thread, where a widget named by a path
// is, whether it is shown and enabled, and its text; it listens only in a private runtime folder.
#include "testhooks/TestProbe.h"

#include "TimeScale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Sets an environment variable for the scope, and puts the old value back.
class ScopedVariable
{
public:
    // The presence flag is kept beside the value because qgetenv returns an empty array both for
    // an unset variable and for one set to nothing. Both are read in the initialiser list, before
    // the body overwrites the variable.
    ScopedVariable(const char* name, const QByteArray& value)
        : iName(name), iWasSet(qEnvironmentVariableIsSet(name)), iOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // A variable that was absent is removed again; putting back an empty value would leave it
        // set.
        if (iWasSet)
            qputenv(iName, iOld);
        else
            qunsetenv(iName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* iName;
    bool iWasSet;
    QByteArray iOld;
};

// Sends the lines from another thread, as the driver does from its process, while this (the GUI)
// thread runs its events; answers the lines read back, or what came before the connection closed.
QStringList ask(const QString& socketPath, const QList<QByteArray>& requests)
{
    // Only the client thread appends to this list, and this thread reads it after join(), so it
    // needs no lock.
    QStringList answers;
    std::atomic<bool> done{false};
    // The client blocks in its waits, so it can't run on the GUI thread: the probe answers from
    // there and would never get its turn.
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(TestSupport::scaledMs(30000))) {
            // Each request waits for its answer before the next is sent, so answers[i] belongs to
            // requests[i].
            for (const QByteArray& request : requests) {
                socket.write(request + '\n');
                socket.waitForBytesWritten(TestSupport::scaledMs(30000));
                // A read may bring only part of a line, so the wait repeats until a line end has
                // arrived; a timeout or a closed connection ends it.
                while (!socket.canReadLine() && socket.waitForReadyRead(TestSupport::scaledMs(30000))) {
                }
                // Without a whole line the rest of the requests are dropped, and the caller sees a
                // list shorter than the one it passed.
                if (!socket.canReadLine())
                    break;
                answers << QString::fromUtf8(socket.readLine()).trimmed();
            }
        }
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The thread holds references to locals of this function, so it must end before they are read
    // or destroyed.
    client.join();
    return answers;
}

// Text that isn't a JSON object gives an empty object, whose values read as false, 0 or an empty
// string.
QJsonObject json(const QString& line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

class TestProbeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(iRuntime.isValid());
        // Access for the owner alone is what the probe demands of the folder; the last test widens
        // it to see the start refused.
        QFile::setPermissions(iRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // The parent handed to TestProbe::Start goes first. Deletions still posted are then
        // carried out here, as no event loop runs between tests to do it.
        iParent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Both variables hold only during the call: the result is computed first, then the destructors
    // put the old values back.
    bool start(const QByteArray& name)
    {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(iRuntime.path()));
        const ScopedVariable probe("GEODRIFT_TEST_PROBE", name);
        return TestProbe::Start(iParent.get());
    }
    QString socketPath() const { return iRuntime.path() + QStringLiteral("/probe"); }

    QTemporaryDir iRuntime;
    std::unique_ptr<QObject> iParent = std::make_unique<QObject>();
};

// A window with a disabled button, a hidden label, two rows that differ only by their texts, and
// a menu; laid out so that every position is known.
struct Window
{
    Window()
    {
        window.setObjectName("window");
        window.setWindowTitle("Maps");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        ok = new QPushButton("OK", &window);
        ok->setObjectName("okButton");
        ok->setEnabled(false);
        layout->addWidget(ok);
        // The label is outside the layout and hidden explicitly, so showing the window later
        // doesn't show it as it does the other children.
        auto* note = new QLabel("hidden note", &window);
        note->setObjectName("note");
        note->hide();
        // Both rows and their children carry the same object names, so a path can tell them apart
        // only by the label text, R1 or R2.
        for (const char* text : {"R1", "R2"}) {
            auto* row = new QWidget(&window);
            row->setObjectName("row");
            auto* rowLayout = new QVBoxLayout(row);
            auto* label = new QLabel(text, row);
            label->setObjectName("name");
            rowLayout->addWidget(label);
            auto* tick = new QCheckBox(row);
            tick->setObjectName("tick");
            rowLayout->addWidget(tick);
            layout->addWidget(row);
            ticks << tick;
        }
        // Only the second box is ticked, so the checked state also reveals which row was found.
        ticks.at(1)->setChecked(true);
        // The menu has no parent and is never opened, so it is a hidden top-level widget and a
        // path can begin with its name.
        menu.setObjectName("trayMenu");
        menu.addAction("Settings");
        quit = menu.addAction("&Quit");
        quit->setObjectName("quitAction");
        window.move(100, 50);
        window.resize(300, 400);
        window.show();
        // Runs the events that showing the window has posted, before the tests read positions from
        // it.
        QCoreApplication::processEvents();
    }

    QWidget window;
    QPushButton* ok = nullptr;
    QList<QCheckBox*> ticks;
    QMenu menu;
    QAction* quit = nullptr;
};

TEST_F(TestProbeTest, AnswersWhereAWidgetOfAPathIsAndWhatItShows)
{
    ASSERT_TRUE(start("probe"));
    Window w;
    // The expected places are read as global coordinates, the form in which the probe reports x
    // and y.
    const QPoint okAt = w.ok->mapToGlobal(QPoint(0, 0));
    const QPoint secondTickAt = w.ticks.at(1)->mapToGlobal(QPoint(0, 0));

    // A slash separates the steps of a path, and brackets pick by text. The first step may be a
    // nested widget, as "note" is, without naming its window.
    const QStringList answers =
        ask(socketPath(),
            {"ping", "widget window/okButton", "widget note", "widget row[R2]/tick", "widget row[R3]/tick",
             "widget window/nothing", "widget trayMenu/Quit", "widget trayMenu/quitAction/more",
             "widget window", "launch rockets", "widget", "widget window/[R2]", "widget [hidden note]"});
    // Fatal on purpose: the indexes below would run past a shorter list.
    ASSERT_EQ(answers.size(), 13);
    EXPECT_EQ(json(answers[0]), QJsonObject({{"pong", true}}));

    const QJsonObject ok = json(answers[1]);
    EXPECT_TRUE(ok["found"].toBool());
    EXPECT_EQ(ok["class"].toString(), "QPushButton");
    EXPECT_EQ(QPoint(ok["x"].toInt(), ok["y"].toInt()), okAt);
    EXPECT_EQ(ok["width"].toInt(), w.ok->width());
    EXPECT_TRUE(ok["visible"].toBool());
    EXPECT_FALSE(ok["enabled"].toBool());
    EXPECT_EQ(ok["text"].toString(), "OK");

    const QJsonObject note = json(answers[2]);
    EXPECT_TRUE(note["found"].toBool());
    EXPECT_FALSE(note["visible"].toBool());

    // The row is picked by a label below it, not by its place.
    const QJsonObject tick = json(answers[3]);
    EXPECT_EQ(QPoint(tick["x"].toInt(), tick["y"].toInt()), secondTickAt);
    EXPECT_TRUE(tick["checkable"].toBool());
    EXPECT_TRUE(tick["checked"].toBool());

    // No row has the text R3, and the whole object is compared, so a miss must carry nothing but
    // found = false.
    EXPECT_EQ(json(answers[4]), QJsonObject({{"found", false}}));
    EXPECT_EQ(json(answers[5]), QJsonObject({{"found", false}}));

    // An action of a hidden menu is found, by its text without the mnemonic, and is not shown.
    const QJsonObject quit = json(answers[6]);
    // The path said "Quit", but the answer gives the raw text with its ampersand.
    EXPECT_EQ(quit["class"].toString(), "QAction");
    EXPECT_EQ(quit["text"].toString(), "&Quit");
    EXPECT_FALSE(quit["visible"].toBool());
    // The action itself is a valid step, but nothing can be found below it.
    EXPECT_EQ(json(answers[7]), QJsonObject({{"found", false}}));

    EXPECT_EQ(json(answers[8])["text"].toString(), "Maps");
    // An unknown command and a missing path give an error instead of found = false, and the
    // connection stays open for the requests after them.
    EXPECT_TRUE(json(answers[9]).contains("error"));
    EXPECT_TRUE(json(answers[10]).contains("error"));

    // Without a name the text must be the widget's own: the label, not the row holding it.
    EXPECT_EQ(json(answers[11])["class"].toString(), "QLabel");
    EXPECT_FALSE(json(answers[12])["visible"].toBool());
}

TEST_F(TestProbeTest, ListsTheShownWindowsAndTellsRightToLeft)
{
    ASSERT_TRUE(start("probe"));
    Window w;
    w.window.setLayoutDirection(Qt::RightToLeft);
    // Created after the window was shown and never shown itself, the box stays hidden, yet its
    // items and current index are still answered.
    auto* languages = new QComboBox(&w.window);
    languages->setObjectName("languages");
    languages->addItems({"English", "Deutsch"});
    languages->setCurrentIndex(1);
    const QStringList answers =
        ask(socketPath(), {"windows", "widget window/okButton", "count QCheckBox", "widget languages",
                           "widget @QMenu", "widget @QMenu/Settings"});
    ASSERT_EQ(answers.size(), 6);
    const QJsonArray windows = json(answers[0])["windows"].toArray();
    // The hidden menu is a top-level widget too, but isn't listed.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].toObject()["name"].toString(), "window");
    EXPECT_EQ(windows[0].toObject()["title"].toString(), "Maps");
    // The direction was set on the window only; the button inherits it.
    EXPECT_TRUE(json(answers[1])["rightToLeft"].toBool());
    EXPECT_EQ(json(answers[2])["count"].toInt(), 2);
    EXPECT_EQ(json(answers[3])["items"].toArray(), QJsonArray({"English", "Deutsch"}));
    EXPECT_EQ(json(answers[3])["current"].toInt(), 1);
    // The @ step picks by class instead of object name.
    EXPECT_EQ(json(answers[4])["items"].toArray(), QJsonArray({"Settings", "&Quit"}));
    EXPECT_EQ(json(answers[5])["text"].toString(), "Settings");
}

TEST_F(TestProbeTest, AnOverlongRequestClosesTheConnection)
{
    ASSERT_TRUE(start("probe"));
    const QStringList answers = ask(socketPath(), {QByteArray(8192, 'x'), "ping"});
    // The first request gets no answer, so ask() stops before sending "ping" and the list is
    // empty.
    EXPECT_TRUE(answers.isEmpty());
    // The probe still serves others.
    EXPECT_EQ(ask(socketPath(), {"ping"}).size(), 1);
}

TEST_F(TestProbeTest, ListensOnlyUnderAPlainNameInAPrivateFolder)
{
    // Here neither variable has been set by start().
    EXPECT_FALSE(TestProbe::Start(iParent.get())) << "not asked for";
    for (const char* name : {"", "../probe", "a/b", ".probe", "pro be"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(start(name));
    }
    // The name used next is one the other tests start with, so the refusal comes from the folder's
    // permissions alone.
    QFile::setPermissions(iRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(start("probe")) << "a folder others may enter";
    EXPECT_FALSE(QFile::exists(socketPath()));
}

} // namespace
