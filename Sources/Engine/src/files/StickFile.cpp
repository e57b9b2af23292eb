#include "StickFile.h"

#include "common/Constants.h"

#include <fstream>

namespace NChartfix::NFiles {

EReadResult ReadStickFile(const std::string& aPath, std::string& aContent)
{
    aContent.clear();
    std::ifstream in(aPath, std::ios::binary);
    if (!in)
        return EReadResult::ECannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || !in)
        return EReadResult::EReadFailed;
    if (length == 0)
        return EReadResult::EEmpty;
    if (length > NConstants::kMaxStickFileSize)
        return EReadResult::ETooLarge;
    aContent.resize(static_cast<std::size_t>(length));
    in.read(&aContent[0], length);
    if (in.gcount() != length) {
        aContent.clear();
        return EReadResult::EReadFailed;
    }
    return EReadResult::EOk;
}

} // namespace NChartfix::NFiles
