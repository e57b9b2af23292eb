#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace TestSupport {

// Names a parameterised case after the `name` field of its parameter, in the letters and digits
// that test names allow ("one available pair suffices" becomes OneAvailablePairSuffices), so that
// ctest lists what each case checks instead of its bytes:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::Values(...), TestSupport::CaseName());
struct CaseName
{
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        bool wordStart = true;
        for (const char c : std::string(info.param.name)) {
            const auto byte = static_cast<unsigned char>(c);
            if (!std::isalnum(byte)) {
                wordStart = true;
                continue;
            }
            name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
            wordStart = false;
        }
        return name.empty() ? "Case" + std::to_string(info.index) : name;
    }
};

} // namespace TestSupport
