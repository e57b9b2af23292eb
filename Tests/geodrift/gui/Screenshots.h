#pragma once

#include <QString>

class QWidget;

// Screenshots of widgets as test artefacts, to be looked at by a person:
//   <folder>/<test suite>/<test name>/<name>.png
// The folder is $GEODRIFT_SCREENSHOT_DIR when set, else "screenshots" in the build folder.
// GoogleTest's current test names the sub-folders (parameterised names with "/" become "_").
namespace Screenshots {

// Lays the widget out (shown offscreen when hidden), grabs it and saves the PNG; returns the
// file's path, empty when it could not be written (the test should fail then).
QString save(QWidget* widget, const QString& name);

// The folder of the current test's screenshots (made when missing).
QString folder();

} // namespace Screenshots
