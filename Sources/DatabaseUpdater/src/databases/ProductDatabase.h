#pragma once

#include "databases/UpdateRegionTexts.h"
#include "databases/VersionState.h"
#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegionInfo.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Veltor::Nds::Update {

class FileLayout;

// A product database on the device: its update regions, their versions, names and the key ids of
// its block databases.
class ProductDatabase
{
public:
    static constexpr int kDefaultLanguageCode = 22;

    ProductDatabase(const Product& product, const std::string& path, bool readOnly);

    // Path of the product's database, from its uri in the root database (read-only, closed again).
    // Throws Exception::ProductNotFoundError, or Exception::SanityError for a uri leaving the root folder.
    static std::string locate(const FileLayout& layout, const Product& product);

    std::vector<int> getUpdateRegionIds();
    std::map<int, VersionState> getUpdateRegionVersions();
    // Throws Exception::UpdateRegionNotFoundError when the region has no row.
    VersionState getUpdateRegionVersion(int regionId);
    // Highest building block version of the region (of the whole product); 0 without rows.
    int getMaxBlockVersion(int regionId);
    int getMaxBlockVersion();
    void setUpdateRegionVersion(int regionId, int version, bool dirty);
    // Block database path (product database folder joined with the block uri) -> encryption key id.
    std::map<std::string, int> getEncryptionKeyIds();
    // Region texts in the given country and language, completed from the default language.
    void getUpdateRegionTexts(std::map<int, UpdateRegionTexts>& texts, const std::string& isoCountryCode,
                              const std::string& isoLanguageCode);
    // Appends the installed regions in ascending id with their texts, version and dirty mark; a
    // region without texts gets empty strings.
    void getUpdateRegionInfos(std::list<UpdateRegionInfo>& regions, const std::string& isoCountryCode,
                              const std::string& isoLanguageCode);

    const Product& getProduct() const { return mProduct; }
    Database& database() { return mDatabase; }

private:
    std::vector<int> findLanguageCodes(const std::string& condition);
    std::optional<int> languageCode(const std::string& isoCountryCode, const std::string& isoLanguageCode);
    int maxBlockVersion(const std::string& condition);
    void readTexts(int languageCode, std::map<int, UpdateRegionTexts>& texts);
    void completeFromDefaultLanguage(std::map<int, UpdateRegionTexts>& texts);

    Product mProduct;
    Database mDatabase;
    std::string mFolder;
    std::map<int, UpdateRegionTexts> mDefaultTexts;
    bool mDefaultTextsLoaded = false;
};

} // namespace Veltor::Nds::Update
