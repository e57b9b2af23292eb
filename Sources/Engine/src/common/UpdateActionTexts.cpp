/*
 * Translates update operations and types to their stored texts and back. Each forward table is
 * written by hand and its reverse is computed from it, so a new entry is added in one place.
 */
#include "UpdateActionTexts.h"

#include <map>

namespace NChartfix::NUpdateActionTexts {

namespace {

// emplace keeps the first key if two share a text, so texts within a table must be distinct to
// survive a round trip.
template <typename K, typename V> std::map<V, K> Inverted(const std::map<K, V>& aMap)
{
    std::map<V, K> inverted;
    for (const auto& [key, value] : aMap)
        inverted.emplace(value, key);
    return inverted;
}

// Matches exactly, including case: "update" finds nothing and gives boost::none.
template <typename K, typename V> boost::optional<V> Find(const std::map<K, V>& aMap, const K& aKey)
{
    const auto found = aMap.find(aKey);
    if (found == aMap.end())
        return boost::none;
    return found->second;
}

const std::map<TUpdateOperation, std::string> kOperationTexts = {
    {EOperationUndefined, "UNDEFINED"},
    {EOperationAutoUpdate, "AUTO-UPDATE"},
    {EOperationUpdate, "UPDATE"},
    {EOperationDelete, "DELETE"},
};
// Must stay below kOperationTexts: objects in one source file are initialised in order of
// definition, and this one reads the other.
const std::map<std::string, TUpdateOperation> kTextOperations = Inverted(kOperationTexts);

const std::map<TUpdateType, std::string> kTypeTexts = {
    {ETypeUndefined, "UNDEFINED"},
    {ETypeIncremental, "INCREMENTAL"},
    {ETypePartial, "PARTIAL"},
};
const std::map<std::string, TUpdateType> kTextTypes = Inverted(kTypeTexts);

} // namespace

boost::optional<std::string> OperationText(TUpdateOperation aOperation)
{
    return Find(kOperationTexts, aOperation);
}

boost::optional<TUpdateOperation> OperationFromText(const std::string& aText)
{
    return Find(kTextOperations, aText);
}

boost::optional<std::string> TypeText(TUpdateType aType)
{
    return Find(kTypeTexts, aType);
}

boost::optional<TUpdateType> TypeFromText(const std::string& aText)
{
    return Find(kTextTypes, aText);
}

} // namespace NChartfix::NUpdateActionTexts
