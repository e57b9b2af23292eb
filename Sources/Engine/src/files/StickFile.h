#pragma once

#include <string>

namespace NChartfix::NFiles {

// Reads a small file that comes from a stick (GENERAL.JSON, ACTIONS.JSON, the fetched cache)
// whole, refusing one above the size limit so that a damaged or hostile stick cannot exhaust
// memory.
enum class EReadResult
{
    EOk,
    ECannotOpen,
    EEmpty,
    ETooLarge,
    EReadFailed,
};

EReadResult ReadStickFile(const std::string& aPath, std::string& aContent);

} // namespace NChartfix::NFiles
