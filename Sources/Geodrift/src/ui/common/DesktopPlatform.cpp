/*
 * Hands out the desktop in force: the replacement while one is set, otherwise the operating
 * system's own.
 */
#include "ui/common/DesktopPlatform.h"

namespace {

IDesktopPlatform* gReplacement = nullptr;

} // namespace

IDesktopPlatform::~IDesktopPlatform() = default;

IDesktopPlatform& desktopPlatform()
{
    return gReplacement ? *gReplacement : systemDesktopPlatform();
}

void setDesktopPlatform(IDesktopPlatform* platform)
{
    gReplacement = platform;
}
