#pragma once

class QObject;

// A window onto the running program for the end-to-end tests, present only in a build with the
// CMake option GEODRIFT_TEST_HOOKS; in any other build Start() does nothing and the probe's code
// and names are not in the program. The UI part of the test hooks: compiled twice
// (geodrift_hooks_ui_on, geodrift_hooks_ui_off) like the core part (TestHooks.h).
//
// With GEODRIFT_TEST_PROBE set to a plain file name, the probe listens on the local socket of that
// name in XDG_RUNTIME_DIR, which must be a folder of this user that no one else may enter (0700);
// it never listens in a shared folder. One request per line, one JSON object per line back:
//
//   ping              {"pong": true}  answered by the GUI thread, so the wait measures how long
//                     that thread was busy
//   widget <path>     {"found": true, "class", "x", "y", "width", "height" (global, in pixels),
//                     "visible", "enabled", "text", "checkable", "checked", "rightToLeft", and for
//                     a combo box or a menu "items" (their texts; a combo box also "current")}
//                     or {"found": false}
//   windows           {"windows": [{"name", "class", "title", "x", "y", "width", "height"}...]},
//                     the visible top-level widgets
//   tray              {"found", "visible", "x", "y", "width", "height"} of the tray icon
//   count <class>     {"count": N}, the objects of that class (or inheriting it) below the
//                     top-level widgets
//
// A path names objects by their object names, separated by "/"; each name is looked for anywhere
// below the one before (the first among all widgets); a visible match is preferred. "name[text]"
// takes the match whose text, or the text of a widget below it, is exactly "text"; "[text]" the
// widget whose own text it is; "@Class" a widget of that class. Below a menu,
// a name or text names one of its actions. Nothing is ever called on the widgets but getters.
//
// GUI thread only.
namespace TestProbe {

// Starts listening when the test environment asks for it. Answers whether the probe listens.
bool Start(QObject* parent);

} // namespace TestProbe
