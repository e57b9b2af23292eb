// geodrift_resource_painter <output folder> <font file>: draws the pictures of the brand's
// resource file (see ResourceImages).
#include "ResourceImages.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <font file>\n", argv[0]);
        return 2;
    }
    // No screen is needed to paint into images, nor the user's runtime folder (a build may run
    // without one; Qt would make one in /tmp).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QGuiApplication application(argc, argv);
    ResourceImages images(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return images.PaintAll() ? 0 : 1;
}
