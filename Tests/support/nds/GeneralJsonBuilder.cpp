/*
 * Keeps an ordered list of keys with raw JSON values and a separate table of region sizes, and
 * joins the two when text() runs. mSizesFromTable decides where the value of size_per_region comes
 * from: set() on that key switches to the raw text, regionSize() and noRegionSizes() switch back
 * to the table. The last such call wins.
 */
#include "GeneralJsonBuilder.h"

#include "Files.h"

#include <algorithm>

namespace TestSupport {

namespace {

std::string quoted(const std::string& text)
{
    // Escapes quotes and backslashes only, so a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

GeneralJsonBuilder::GeneralJsonBuilder()
{
    // The empty size_per_region value only holds the key's place in the output; text() puts the
    // table there as long as mSizesFromTable is set.
    mKeys = {
        {"version", "\"3.3\""},
        {"zelko_api_version", "20170123"},
        {"unique_id", "\"HU-0001\""},
        {"available_map_space", "8000000000"},
        {"used_map_space", "2000000000"},
        {"temp_map_space", "500000000"},
        {"size_per_region", ""},
        {"bytes_per_second", "{\"incremental\": 1000000, \"partial\": 2000000}"},
        {"operations_per_second", "{\"incremental\": 1000}"},
    };
    regionSize(7, 1, 2, 3, 1, 1000);
    regionSize(7, 1, 2, 3, 2, 2000);
}

GeneralJsonBuilder& GeneralJsonBuilder::set(const std::string& key, const std::string& rawJson)
{
    if (key == "size_per_region")
        mSizesFromTable = false;
    for (auto& entry : mKeys) {
        if (entry.first == key) {
            entry.second = rawJson;
            return *this;
        }
    }
    mKeys.emplace_back(key, rawJson);
    return *this;
}

GeneralJsonBuilder& GeneralJsonBuilder::setString(const std::string& key, const std::string& text)
{
    return set(key, quoted(text));
}

GeneralJsonBuilder& GeneralJsonBuilder::remove(const std::string& key)
{
    // Removing size_per_region leaves the table alone, but a later regionSize() does not bring the
    // key back; only set() adds a key.
    mKeys.erase(
        std::remove_if(mKeys.begin(), mKeys.end(), [&](const auto& entry) { return entry.first == key; }),
        mKeys.end());
    return *this;
}

GeneralJsonBuilder& GeneralJsonBuilder::regionSize(int groupId, int supplierId, int baselineId, int productId,
                                                   int regionId, int64_t size)
{
    mSizes.push_back(RegionSize{{groupId, supplierId, baselineId, productId, regionId}, size});
    mSizesFromTable = true;
    return *this;
}

GeneralJsonBuilder& GeneralJsonBuilder::noRegionSizes()
{
    mSizes.clear();
    mSizesFromTable = true;
    return *this;
}

std::string GeneralJsonBuilder::sizesJson() const
{
    // Sizes that share ids share their enclosing objects, as a head unit writes them.
    std::string json = "{";
    // Sorts a copy, since the method is const. Sorting makes sizes with equal leading ids
    // neighbours, which the comparison with just the previous entry relies on.
    std::vector<RegionSize> sizes = mSizes;
    std::sort(sizes.begin(), sizes.end(), [](const RegionSize& a, const RegionSize& b) {
        return std::lexicographical_compare(a.ids, a.ids + 5, b.ids, b.ids + 5);
    });
    const RegionSize* previous = nullptr;
    for (const RegionSize& size : sizes) {
        // Counts the leading ids shared with the previous size, at most four, so the region member
        // is written even for a repeated id. After 7/1/2/3/1, the size 7/1/2/3/2 shares four and
        // adds only a comma and "2":2000; 7/1/2/4/1 would share three, close one brace and open
        // "4".
        int common = 0;
        while (previous && common < 4 && previous->ids[common] == size.ids[common])
            ++common;
        if (previous) {
            json += std::string(4 - common, '}');
            json += ",";
        }
        for (int level = common; level < 4; ++level)
            json += "\"" + std::to_string(size.ids[level]) + "\":{";
        json += "\"" + std::to_string(size.ids[4]) + "\":" + std::to_string(size.size);
        previous = &size;
    }
    if (previous)
        json += std::string(4, '}');
    return json + "}";
}

std::string GeneralJsonBuilder::text() const
{
    std::string json = "{\n";
    for (std::size_t i = 0; i < mKeys.size(); ++i) {
        const auto& [key, raw] = mKeys[i];
        const std::string value = key == "size_per_region" && mSizesFromTable ? sizesJson() : raw;
        json += "  " + quoted(key) + ": " + value + (i + 1 < mKeys.size() ? ",\n" : "\n");
    }
    return json + "}\n";
}

void GeneralJsonBuilder::write(const std::string& path) const
{
    writeFile(path, text());
}

} // namespace TestSupport
