#pragma once

#include "ui/common/IDesktopPlatform.h"

// The desktop of this process: the operating system's, or the one a test put in its place.
// GUI thread only.
IDesktopPlatform& desktopPlatform();

// Puts platform in the operating system's place (not owned); nullptr puts the system's back.
void setDesktopPlatform(IDesktopPlatform* platform);

// The operating system's desktop (linux/ or windows/).
IDesktopPlatform& systemDesktopPlatform();
