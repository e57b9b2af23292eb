// How long the tray and the map screen hold the GUI thread, step by step: the main window's
// construction (the brand's resource file), its start (fonts, screen, menu, tray icon), state
// changes, showing and retranslating the screen, language changes (a translation file read from
// disk, the menu rebuilt, every form retranslated), opening the settings, closing and destruction.
// Each step's time includes the events it causes. No standard tool does this work, so the times
// are absolute; the target is 50 ms for every step (the GUI thread never waits longer).
// Offscreen, headless, in a home of its own. Usage: geodrift_gui_bench [rounds]
#include "config/Preferences.h"
#include "ui/screens/NdsMapManagementScreen.h"
#include "ui/tray/MainWindow.h"

#include "BenchTiming.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "RecordingDesktopPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kTargetMs = 50.0;

// A home of its own before Qt reads the environment.
void isolate(const QTemporaryDir& home)
{
    for (const char* folder : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

class Steps
{
public:
    // Runs the step, then the events it caused; records the time.
    void time(const std::string& name, const std::function<void()>& step)
    {
        QElapsedTimer timer;
        timer.start();
        step();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (iTimes.find(name) == iTimes.end())
            iOrder.push_back(name);
        iTimes[name].push_back(ms);
    }

    // One line per step: median and longest; the longest of all against the target.
    bool report() const
    {
        std::printf("%-48s %10s %10s\n", "step", "median ms", "max ms");
        double worst = 0;
        for (const std::string& name : iOrder) {
            std::vector<double> times = iTimes.at(name);
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            const double longest = times.back();
            worst = std::max(worst, longest);
            std::printf("%-48s %10.2f %10.2f%s\n", name.c_str(), median, longest,
                        longest > kTargetMs ? "  > 50 ms" : "");
        }
        std::printf("longest step %.2f ms (target %.0f ms)\n", worst, kTargetMs);
        return worst <= kTargetMs;
    }

private:
    std::vector<std::string> iOrder;
    std::map<std::string, std::vector<double>> iTimes;
};

void round(Steps& steps)
{
    RecordingDesktopPlatform platform;
    auto* supervisor = new FakeSupervisor();
    auto parent = std::make_unique<QMainWindow>();
    MainWindow* window = nullptr;
    auto* translator = new QTranslator(QCoreApplication::instance());
    Preferences::instance().setLanguage(QStringLiteral("en_GB"));

    steps.time("main window (resource file)",
               [&] { window = new MainWindow(supervisor, true, translator, parent.get()); });
    steps.time("start (fonts, screen, menu, tray)", [&] { window->onStart(); });
    steps.time("17 state changes (together)", [&] {
        for (int state = 0; state <= 16; ++state)
            supervisor->enterState(static_cast<ApplicationState>(state));
    });
    steps.time("show the screen", [&] { window->mapManagementScreen()->showScreen(); });
    steps.time("retranslate the screen", [&] { window->mapManagementScreen()->retranslate(); });
    for (const char* locale : {"de_DE", "he_IL", "en_GB"}) {
        steps.time(std::string("language change to ") + locale + " (file, menu, forms)", [&] {
            Preferences::instance().setLanguage(QLatin1String(locale));
            emit supervisor->localeChanged(QLatin1String(locale));
        });
    }
    steps.time("open the settings from the menu", [&] { window->onContextMenuOpenSettings(); });
    steps.time("close the screen", [&] { window->mapManagementScreen()->close(); });
    steps.time("destroy the main window", [&] { parent.reset(); });
}

} // namespace

int main(int argc, char* argv[])
{
    const QTemporaryDir home;
    isolate(home);
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    return BenchTiming::run([&] {
        BenchTiming::check(GuiTest::loadBrandResources(), "the brand's resource file beside the benchmark");
        Steps steps;
        for (int index = 0; index < rounds; ++index)
            round(steps);
        std::printf("%d rounds, offscreen\n", rounds);
        const bool met = steps.report();
        std::printf("%s\n", met ? "every step within the target"
                                : "a step held the GUI thread longer than the target");
    });
}
