#pragma once

#include <Veltor/Nds/Update/UpdateInfo.h>

#include <cstdint>
#include <limits>

namespace NChartfix {

// The bytes an update still needs: its fetched size once fetched, else what is not yet fetched.
inline uint64_t RemainingSize(const Veltor::Nds::Update::UpdateInfo& aInfo)
{
    return aInfo.isFetched() ? aInfo.getFetchedDataSize() : aInfo.getDataSize() - aInfo.getFetchedDataSize();
}

// All 64 bits set: the size is not known.
inline bool IsUnknownSize(uint64_t aSize)
{
    return aSize == std::numeric_limits<uint64_t>::max();
}

} // namespace NChartfix
