#pragma once

#include "jobs/CUpdateClientJobInput.h"

namespace NChartfix {

// The update whose fetched files go, the engine's client configuration and its update registry.
using CDeleteFetchedJobInput = CUpdateClientJobInput;

} // namespace NChartfix
