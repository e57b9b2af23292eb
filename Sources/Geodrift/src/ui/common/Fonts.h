#pragma once

#include "ui/common/FontType.h"

#include <QFont>

// The application's fonts. GUI thread.

// A font of the given kind and pixel size, kerning off. Throws std::logic_error for a value that
// is no FontType.
QFont fontByType(FontType type, int pixelSize);

// Registers the Montserrat faces of the brand's resource file (":/Fonts/") with Qt, and makes
// "Arial" Liberation Sans where Arial itself is not installed. Failures leave Qt's font matching.
void loadApplicationFonts();
