#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Writes an ACTIONS.JSON as another party might: indented, with every value as raw JSON text, so
// a test can give a reader versions, types and members that the engine's writer never produces.
class ActionsJsonBuilder
{
public:
    // The raw JSON of "version"; "\"3.3\"" unless changed; an empty text leaves the key out.
    ActionsJsonBuilder& version(const std::string& rawJson);
    // One action object (raw JSON) under the five ids, which are member names as given.
    ActionsJsonBuilder& action(const std::string& groupId, const std::string& supplierId,
                               const std::string& baselineId, const std::string& productId,
                               const std::string& regionId, const std::string& rawActionObject);

    std::string text() const;
    void write(const std::string& folder) const;

private:
    struct Entry
    {
        std::string ids[5];
        std::string action;
    };

    std::string mVersion = "\"3.3\"";
    std::vector<Entry> mEntries;
};

} // namespace TestSupport
