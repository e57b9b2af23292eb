/*
 * Collects a version and a list of actions in call order and joins them into JSON text only when
 * text() runs. Rendering changes nothing in the builder, so more actions can be added afterwards
 * and text() called again. Raw values are pasted in unchecked.
 */
#include "ActionsJsonBuilder.h"

#include "Files.h"

namespace TestSupport {

ActionsJsonBuilder& ActionsJsonBuilder::version(const std::string& rawJson)
{
    mVersion = rawJson;
    return *this;
}

ActionsJsonBuilder& ActionsJsonBuilder::action(const std::string& groupId, const std::string& supplierId,
                                               const std::string& baselineId, const std::string& productId,
                                               const std::string& regionId,
                                               const std::string& rawActionObject)
{
    mEntries.push_back(Entry{{groupId, supplierId, baselineId, productId, regionId}, rawActionObject});
    return *this;
}

std::string ActionsJsonBuilder::text() const
{
    // Each entry gets its own chain of objects; a reader must walk all of them.
    std::string json = "{\n";
    if (!mVersion.empty())
        json += "  \"version\": " + mVersion + ",\n";
    json += "  \"actions\": {";
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        const Entry& entry = mEntries[i];
        json += i ? ",\n    " : "\n    ";
        // The loop opens four nested objects and the fifth id names the action itself, hence four
        // closing braces. Two actions under group 7 give two "7" members, not one shared object.
        for (int level = 0; level < 4; ++level)
            json += "\"" + entry.ids[level] + "\": { ";
        json += "\"" + entry.ids[4] + "\": " + entry.action + std::string(4, '}');
    }
    return json + "\n  }\n}\n";
}

void ActionsJsonBuilder::write(const std::string& folder) const
{
    writeFile(folder + "/ACTIONS.JSON", text());
}

} // namespace TestSupport
