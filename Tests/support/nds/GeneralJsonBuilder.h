#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Writes a GENERAL.JSON as a head unit would, key by key, with every value as raw JSON text so a
// test can give any key a wrong type, drop it, or add content the format does not allow.
//
// Defaults: "version" "3.3", "zelko_api_version" 20170123, "unique_id" "HU-0001",
// "available_map_space" 8000000000, "used_map_space" 2000000000, "temp_map_space" 500000000,
// "size_per_region" with the NdsFixture product (group 7, supplier 1, baseline 2, product 3)
// regions 1 (1000 bytes) and 2 (2000 bytes), "bytes_per_second" incremental 1000000 and partial
// 2000000, "operations_per_second" incremental 1000.
class GeneralJsonBuilder
{
public:
    GeneralJsonBuilder();

    // Sets a key's raw JSON value, in place when the key is there, else at the end.
    GeneralJsonBuilder& set(const std::string& key, const std::string& rawJson);
    GeneralJsonBuilder& setString(const std::string& key, const std::string& text);
    GeneralJsonBuilder& remove(const std::string& key);
    // Adds a region size to "size_per_region" (replacing the raw value with the table's).
    GeneralJsonBuilder& regionSize(int groupId, int supplierId, int baselineId, int productId, int regionId,
                                   int64_t size);
    GeneralJsonBuilder& noRegionSizes();

    std::string text() const;
    void write(const std::string& path) const;

private:
    struct RegionSize
    {
        int ids[5];
        int64_t size;
    };

    std::string sizesJson() const;

    std::vector<std::pair<std::string, std::string>> mKeys;
    std::vector<RegionSize> mSizes;
    bool mSizesFromTable = true;
};

} // namespace TestSupport
