#pragma once

#include "jobs/CUpdateClientJobInput.h"

namespace NChartfix {

// The update to install, the engine's client configuration and its update registry.
using CInstallJobInput = CUpdateClientJobInput;

} // namespace NChartfix
