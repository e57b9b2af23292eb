#pragma once

#include <cstdint>

namespace NChartfix {

enum TUpdateOperation : int32_t
{
    EOperationUndefined = 0,
    EOperationAutoUpdate = 1,
    EOperationUpdate = 2,
    EOperationDelete = 3,
};

enum TUpdateType : int32_t
{
    ETypeUndefined = 0,
    ETypeIncremental = 1,
    ETypePartial = 2,
};

// What the head unit is to do with one installed package; all zero by default.
struct TUpdateAction
{
    TUpdateOperation operation = EOperationUndefined;
    TUpdateType type = ETypeUndefined;
    bool forcePartial = false;
};

} // namespace NChartfix
