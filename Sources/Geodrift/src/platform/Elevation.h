#pragma once

// Starting without administrator rights. On Windows an elevated start restarts the executable
// with the desktop shell's token; on Linux nothing restarts, and a start as the superuser is
// logged as a warning. Called first thing in main, before the application object exists.
//
// True when a copy of the program without elevation was started: the caller then ends at once.
bool RestartWithoutElevation();
