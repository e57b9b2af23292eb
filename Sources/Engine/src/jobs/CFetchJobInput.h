#pragma once

#include "jobs/CUpdateClientJobInput.h"

namespace NChartfix {

// The update to fetch, the engine's client configuration and its update registry.
using CFetchJobInput = CUpdateClientJobInput;

} // namespace NChartfix
