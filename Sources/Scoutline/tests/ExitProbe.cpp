// A program that ends its application object while a discovery runs, in one of two ways:
//   quit     the event loop ends (QCoreApplication::quit); no poll may follow
//   destroy  the application object is destroyed without an event loop having run
// Exits 0 when the discovery stopped with the application and its worker was released.
#include "ScoutlineTesting.h"

#include <Scoutline/Scoutline.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "quit") != 0 && std::strcmp(argv[1], "destroy") != 0)) {
        std::fprintf(stderr, "usage: %s quit|destroy\n", argv[0]);
        return 64;
    }
    const bool quit = std::strcmp(argv[1], "quit") == 0;
    auto script = std::make_shared<ScoutlineTesting::ProbeScript>();
    ScoutlineTesting::ProbeOverride probes([script](std::unique_ptr<ScoutlineImpl::DiscoveryConfig> config) {
        return std::make_unique<ScoutlineTesting::ScriptedVisitor>(std::move(config), script);
    });
    // The client drops its handle only after the application object is gone.
    std::unique_ptr<Scoutline::DiscoveryNotifier> discovery;
    {
        QCoreApplication application(argc, argv);
        discovery = Scoutline::startDiscovery(Scoutline::createDiscoveryConfig(), 10);
        if (quit) {
            // Quit once the discovery has polled a few times (or after five seconds).
            QTimer polled;
            QObject::connect(&polled, &QTimer::timeout, [&] {
                if (script->visitCount() >= 3)
                    application.quit();
            });
            polled.start(5);
            QTimer::singleShot(5000, &application, &QCoreApplication::quit);
            application.exec();
            const int visits = script->visitCount();
            if (visits == 0) {
                std::fprintf(stderr, "no poll while the event loop ran\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (script->visitCount() != visits) {
                std::fprintf(stderr, "polled after the event loop had ended\n");
                return 3;
            }
        } else if (!ScoutlineTesting::waitUntil([&] { return script->visitCount() >= 2; })) {
            std::fprintf(stderr, "no poll\n");
            return 2;
        }
    }
    if (!script->isDestroyed()) {
        std::fprintf(stderr, "the worker outlived the application object\n");
        return 4;
    }
    discovery.reset();
    return 0;
}
