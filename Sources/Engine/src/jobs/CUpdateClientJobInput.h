#pragma once

#include <cstdint>

namespace NChartfix {

class CUpdateClientConfig;
class CUpdateRegistry;

// One update id of the registry and what a job needs to work on it; the configuration and
// registry are the engine's and outlive the job.
struct CUpdateClientJobInput
{
    int32_t updateId;
    const CUpdateClientConfig& clientConfig;
    CUpdateRegistry& updateRegistry;
};

} // namespace NChartfix
