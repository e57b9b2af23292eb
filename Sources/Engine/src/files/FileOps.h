#pragma once

#include <Platform/FileOps.h>

namespace NChartfix::NFiles {

// The system calls through which files on a stick are read and published: the ground floor's seam
// (Platform/FileOps.h), which tests replace through CScopedFileOps to make a stick that is full or
// pulled at a chosen call.
using TFileOps = Platform::FileOps;
using CScopedFileOps = Platform::ScopedFileOps;
using Platform::SystemFileOps;

// The operations in use; the system's own unless a test replaced them.
inline const TFileOps& FileOps()
{
    return Platform::CurrentFileOps();
}

} // namespace NChartfix::NFiles
