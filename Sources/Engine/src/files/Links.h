#pragma once

#include <Platform/SafeName.h>

namespace NChartfix::NFiles {

// The first symbolic link on the way from a folder of the stick down to a path below it (see
// Platform/SafeName.h). A folder reached through such a link may lie anywhere, so nothing is
// created, emptied or removed there.
using Platform::FirstLinkBelow;

} // namespace NChartfix::NFiles
