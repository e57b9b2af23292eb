#pragma once

#include <string>

// Creates the folder with every missing parent; true when it exists afterwards. The path is UTF-8.
// Any thread.
bool createDataFolder(const std::string& folderPath);
