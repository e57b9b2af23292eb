#pragma once

namespace NChartfix {

class CUpdateClientConfig;

// What a catalog trim needs: the engine's client configuration (copied when the job executes)
// and whether the original catalogs stay in place, the trimmed ones going to a folder of their own.
struct CTrimJobInput
{
    const CUpdateClientConfig& clientConfig;
    bool copyCatalogs;
};

} // namespace NChartfix
