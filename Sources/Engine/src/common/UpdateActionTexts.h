#pragma once

#include <Chartfix/TUpdateAction.h>

#include <boost/optional.hpp>

#include <string>

// The texts under which ACTIONS.JSON stores operations and types, in both directions. The tables
// are fixed at library load and read-only afterwards, so any thread may use them.
namespace NChartfix::NUpdateActionTexts {

boost::optional<std::string> OperationText(TUpdateOperation aOperation);
boost::optional<TUpdateOperation> OperationFromText(const std::string& aText);
boost::optional<std::string> TypeText(TUpdateType aType);
boost::optional<TUpdateType> TypeFromText(const std::string& aText);

} // namespace NChartfix::NUpdateActionTexts
