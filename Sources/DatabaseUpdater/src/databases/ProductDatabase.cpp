/*
 * Reads one product's database for its regions, versions, texts and block key ids, and writes the
 * version and dirty mark of a region. The readers run SQL and collect the rows in a callback by
 * column position, so a SELECT list and the column numbers of its callback must change together.
 * Region infos combine two separate reads, versions and texts, matched in memory by region id.
 * Texts are read in the language found for the requested codes; gaps are filled from
 * default-language texts that are loaded at most once and then kept in the object.
 */
#include "databases/ProductDatabase.h"

#include "databases/RootDatabase.h"
#include "files/FileLayout.h"
#include "files/FileSystem.h"
#include "sqlite/Row.h"

#include <Veltor/Nds/Update/Exception.h>

namespace Veltor::Nds::Update {

namespace {

// A configuration text as an SQL string literal.
std::string sqlLiteral(const std::string& text)
{
    // A quote inside the text is doubled, which is how SQL writes a quote within a literal: a'b
    // becomes 'a''b'. Without this the text would end the literal early and the rest would be read
    // as SQL.
    std::string literal = "'";
    for (char c : text)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

} // namespace

// The folder is kept because block uris are relative to it; getEncryptionKeyIds joins them with
// it.
ProductDatabase::ProductDatabase(const Product& product, const std::string& path, bool readOnly)
    : mProduct(product), mDatabase(path, readOnly), mFolder(FileSystem::parentDirectory(path))
{}

std::string ProductDatabase::locate(const FileLayout& layout, const Product& product)
{
    std::string uri;
    {
        RootDatabase root(layout.rootDatabasePath(), true);
        // getProductUri throws unless exactly one row matches, so a uri that reaches databasePath
        // came from the product's own row.
        uri = root.getProductUri(product);
    }
    return layout.databasePath(uri);
}

std::vector<int> ProductDatabase::getUpdateRegionIds()
{
    std::vector<int> ids;
    mDatabase.query("SELECT updateRegionId FROM updateRegionTable",
                    [&ids](const Row& row) { ids.push_back(row.column(0).toInt()); });
    return ids;
}

std::map<int, VersionState> ProductDatabase::getUpdateRegionVersions()
{
    std::map<int, VersionState> versions;
    mDatabase.query(
        "SELECT updateRegionId, versionId, isDirty FROM updateRegionTable", [&versions](const Row& row) {
            // Rows that share a region id collapse into one entry, the last one read. The map's
            // ascending order is what getUpdateRegionInfos passes on to its list.
            versions[row.column(0).toInt()] = VersionState{row.column(1).toInt(), row.column(2).toBool()};
        });
    return versions;
}

VersionState ProductDatabase::getUpdateRegionVersion(int regionId)
{
    VersionState state;
    const int rows = mDatabase.query(
        "SELECT versionId, isDirty FROM updateRegionTable WHERE updateRegionId = " + std::to_string(regionId),
        [&state](const Row& row) {
            state = VersionState{row.column(0).toInt(), row.column(1).toBool()};
        });
    // The row count has to decide here: the default state, version 0 and not dirty, could just as
    // well come from a real row.
    if (rows == 0)
        throw Exception::UpdateRegionNotFoundError(UpdateRegion(mProduct, regionId));
    return state;
}

int ProductDatabase::getMaxBlockVersion(int regionId)
{
    // The condition is appended directly to the table name, so it has to begin with a space.
    return maxBlockVersion(" WHERE updateRegionId = " + std::to_string(regionId));
}

int ProductDatabase::getMaxBlockVersion()
{
    // An empty condition leaves the query unfiltered, so the maximum is taken over the blocks of
    // every region.
    return maxBlockVersion("");
}

int ProductDatabase::maxBlockVersion(const std::string& condition)
{
    // max() of no rows is NULL, which reads as 0.
    int version = 0;
    // An aggregate without GROUP BY gives exactly one row, so the callback runs once even when no
    // block matches.
    mDatabase.query("SELECT max(versionId) FROM bBlockCompVersionTable" + condition,
                    [&version](const Row& row) { version = row.column(0).toInt(); });
    return version;
}

void ProductDatabase::setUpdateRegionVersion(int regionId, int version, bool dirty)
{
    // Version and mark change in one statement, so no reader can see the new version with the old
    // mark. An UPDATE that matches no row is no error in SQL: unlike getUpdateRegionVersion, this
    // does not report an unknown region.
    mDatabase.execute("UPDATE updateRegionTable SET versionId = " + std::to_string(version) +
                      " , isDirty = " + (dirty ? "1" : "0") +
                      " WHERE updateRegionId = " + std::to_string(regionId));
}

std::map<std::string, int> ProductDatabase::getEncryptionKeyIds()
{
    // Keys are built like the destination paths of the installer (product database folder joined
    // with the block uri), so that the two compare equal. A uri that leaves the folder can never be
    // a destination and is left out.
    std::map<std::string, int> keys;
    // Rows without a key id are filtered out in the query, because a NULL would read as key id 0
    // and look like a real one.
    mDatabase.query("SELECT uri, encryptionKeyId FROM urBuildingBlockVersionTable "
                    "WHERE uri NOT NULL AND encryptionKeyId NOT NULL",
                    [this, &keys](const Row& row) {
                        // The exception is caught for each row, so that one refused uri costs only
                        // its own entry and the remaining rows are still read.
                        try {
                            keys[FileSystem::joinSafe(mFolder, row.column(0).toText())] =
                                row.column(1).toInt();
                        } catch (const Exception::SanityError&) {
                        }
                    });
    return keys;
}

// The condition goes into the statement as it is, so callers have to pass texts through sqlLiteral
// first.
std::vector<int> ProductDatabase::findLanguageCodes(const std::string& condition)
{
    std::vector<int> codes;
    mDatabase.query("SELECT languageCode FROM languagetable WHERE " + condition,
                    [&codes](const Row& row) { codes.push_back(row.column(0).toInt()); });
    return codes;
}

// Looks for country and language together first, then for the language alone. Asked for AT and de
// where only a DE row has de, the first query finds nothing and the second yields the code of the
// DE row. Without an ORDER BY, the choice among several matches is the row SQLite returns first.
std::optional<int> ProductDatabase::languageCode(const std::string& isoCountryCode,
                                                 const std::string& isoLanguageCode)
{
    const std::string language = "isoLanguageCode = " + sqlLiteral(isoLanguageCode);
    std::vector<int> codes =
        findLanguageCodes("isoCountryCode = " + sqlLiteral(isoCountryCode) + " AND " + language);
    if (codes.empty())
        codes = findLanguageCodes(language);
    if (codes.empty())
        return std::nullopt;
    return codes.front();
}

// The inner joins drop a region that has no name in this language or whose version is not in
// versionTable, so such a region is absent from the map rather than partly filled. Entries already
// in the map are overwritten for the regions found.
void ProductDatabase::readTexts(int languageCode, std::map<int, UpdateRegionTexts>& texts)
{
    mDatabase.query(
        "SELECT urt.updateRegionId, urt.mapDataReleaseDate, urnt.nameString, vt.versionName, "
        "vt.creationDateTime FROM updateRegionTable as urt INNER JOIN updateRegionNameTable as urnt ON "
        "urt.updateRegionId=urnt.updateRegionId INNER JOIN versionTable as vt ON "
        "urt.versionId=vt.versionId WHERE urnt.languageCode=" +
            std::to_string(languageCode),
        [&texts](const Row& row) {
            // The values fill UpdateRegionTexts in the order of its fields, which the SELECT list
            // follows after the id.
            texts[row.column(0).toInt()] = UpdateRegionTexts{row.column(1).toText(), row.column(2).toText(),
                                                             row.column(3).toText(), row.column(4).toText()};
        });
}

void ProductDatabase::completeFromDefaultLanguage(std::map<int, UpdateRegionTexts>& texts)
{
    // A flag is needed instead of a test for an empty map: a database without default-language
    // texts would otherwise be queried again on each call. Once loaded, the texts do not follow
    // later changes to the tables.
    if (!mDefaultTextsLoaded) {
        readTexts(kDefaultLanguageCode, mDefaultTexts);
        mDefaultTextsLoaded = true;
    }
    if (texts.empty()) {
        texts = mDefaultTexts;
        return;
    }
    // A region missing from the found language takes the whole default entry; one that is present
    // with an empty name takes only the name. Its other texts need no filling, since they come
    // from tables read without regard to language.
    for (const auto& [regionId, fallback] : mDefaultTexts) {
        auto found = texts.find(regionId);
        if (found == texts.end())
            texts.emplace(regionId, fallback);
        else if (found->second.regionName.empty())
            found->second.regionName = fallback.regionName;
    }
}

void ProductDatabase::getUpdateRegionTexts(std::map<int, UpdateRegionTexts>& texts,
                                           const std::string& isoCountryCode,
                                           const std::string& isoLanguageCode)
{
    // Three cases follow: no code found reads the default language alone, a code equal to the
    // default does the same, and another code is read first and then completed.
    const std::optional<int> code = languageCode(isoCountryCode, isoLanguageCode);
    readTexts(code.value_or(kDefaultLanguageCode), texts);
    // The default language completes a found language only; without one it was read already.
    if (code && *code != kDefaultLanguageCode)
        completeFromDefaultLanguage(texts);
}

void ProductDatabase::getUpdateRegionInfos(std::list<UpdateRegionInfo>& regions,
                                           const std::string& isoCountryCode,
                                           const std::string& isoLanguageCode)
{
    std::map<int, UpdateRegionTexts> texts;
    getUpdateRegionTexts(texts, isoCountryCode, isoLanguageCode);
    // The versions lead the loop, so a region that the joins in readTexts dropped is still listed
    // with its version and dirty mark.
    for (const auto& [regionId, state] : getUpdateRegionVersions()) {
        const auto found = texts.find(regionId);
        const UpdateRegionTexts text = found == texts.end() ? UpdateRegionTexts() : found->second;
        regions.emplace_back(UpdateRegion(mProduct, regionId, text.mapDataReleaseDate, text.regionName),
                             VersionInfo(state.versionId, text.versionName, text.creationDateTime),
                             state.dirty);
    }
}

} // namespace Veltor::Nds::Update
