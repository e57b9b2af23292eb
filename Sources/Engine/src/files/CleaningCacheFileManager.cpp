/*
 * Keeps a plain text record of fetched updates in the cache folder and answers requests to read,
 * replace, extend or shrink it. Each public operation that touches the file takes iMutex, lets
 * SetFolder point iFilePath at the caller's folder, and only then runs an unlocked body on that
 * path, so the path and the work on it belong to one lock. Reading cuts the text into lines and
 * sorts the parsed records by their leading letter into two vectors. Writing builds the complete
 * new text in memory before handing it to the atomic writer, even when one line is added.
 */
#include "CleaningCacheFileManager.h"

#include "common/Constants.h"
#include "files/AtomicFile.h"
#include "files/StickFile.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace NChartfix {

namespace {

using Veltor::Nds::Update::Product;
using Veltor::Nds::Update::UpdateRegion;

void LogOperation(const char* aName)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s", aName));
}

void LogCannotOpen(const std::string& aPath)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("Could not open file %s", aPath.c_str()));
}

// The separator follows the last field too, because GetNext refuses a field that has none behind
// it.
void WriteField(std::ostream& aStream, int32_t aValue)
{
    aStream << aValue << NConstants::kCacheSeparator;
}

// ParseProductFields reads these five in the same order; change both together, or old and new
// lines will be misread without an error.
void WriteProductFields(std::ostream& aStream, int32_t aFrom, int32_t aTo, const Product& aProduct)
{
    WriteField(aStream, aFrom);
    WriteField(aStream, aTo);
    WriteField(aStream, aProduct.getSupplierId());
    WriteField(aStream, aProduct.getBaselineMapId());
    WriteField(aStream, aProduct.getProductId());
}

// Whether the text holds the line (which ends in a line feed) as one of its lines.
bool HasLine(const std::string& aText, const std::string& aLine)
{
    // The line feed is taken off so that a last line that lost its own still matches.
    const std::string line = aLine.substr(0, aLine.size() - 1);
    std::size_t start = 0;
    while (start < aText.size()) {
        const auto end = aText.find('\n', start);
        // Whole lines are compared, not substrings: "P:1:2:3:4:5:" is not found in a line
        // "P:1:2:3:4:5:6:".
        if (aText.compare(start, end == std::string::npos ? std::string::npos : end - start, line) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Uses the same writers as Save, so the text that HasLine compares is built exactly like the lines
// already stored. The entry's type picks the overload, and with it the leading letter.
template <typename Entry> std::string LineOf(const Entry& aEntry)
{
    std::ostringstream line;
    WriteDownloadedPackageToStream(line, aEntry);
    return line.str();
}

// The five product fields; throws std::invalid_argument when one is missing.
TDownloadedProduct ParseProductFields(std::string& aRemainder)
{
    // Each field is taken in a statement of its own because every call shortens aRemainder; as
    // arguments of one call they could be evaluated in any order.
    const int32_t from = GetNext(aRemainder);
    const int32_t to = GetNext(aRemainder);
    const int32_t supplier = GetNext(aRemainder);
    const int32_t baseline = GetNext(aRemainder);
    const int32_t product = GetNext(aRemainder);
    return TDownloadedProduct(from, to, Product(supplier, baseline, product));
}

void ParseLine(const std::string& aLine, TCachedSelection& aSelection)
{
    const auto delimiter = aLine.find(NConstants::kCacheSeparator);
    const std::string kind = aLine.substr(0, delimiter);
    // A blank line has the kind "" and lands here as well. A bad line is skipped alone and the
    // lines after it still load, but Remove saves only what was parsed, so a removal drops such a
    // line from the file.
    if (kind != "P" && kind != "R") {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg(
            "CleaningCacheFileManager::%s, bad line: %s",
            "NChartfix::CleaningCacheFileManager::ReadTheCachedSelection", aLine.c_str()));
        return;
    }
    // A bare "P" has no separator and leaves an empty remainder, on which the first GetNext
    // throws.
    std::string remainder = delimiter == std::string::npos ? std::string() : aLine.substr(delimiter + 1);
    try {
        TDownloadedProduct product = ParseProductFields(remainder);
        if (kind == "P") {
            // A from version of -1 is read but not listed: "P:-1:7:1:2:3:" parses in full and adds
            // nothing.
            if (product.fromVersionId != -1)
                aSelection.products.push_back(product);
            return;
        }
        // The region comes after the product fields: "R:1:2:3:4:5:6:" has "6:" left at this point,
        // which gives region 6. Anything behind it is ignored.
        const int32_t region = GetNext(remainder);
        if (product.fromVersionId != -1)
            aSelection.updateRegions.emplace_back(product.fromVersionId, product.toVersionId,
                                                  UpdateRegion(product.product, region));
    } catch (const std::invalid_argument&) {
        // An incomplete line is dropped; GetNext has said why.
    }
}

} // namespace

// Remove matches on this, so leaving a field out would make one removal take other records with
// it.
bool TDownloadedProduct::operator==(const TDownloadedProduct& aOther) const
{
    return fromVersionId == aOther.fromVersionId && toVersionId == aOther.toVersionId &&
           product == aOther.product;
}

bool TDownloadedUpdateRegion::operator==(const TDownloadedUpdateRegion& aOther) const
{
    return fromVersionId == aOther.fromVersionId && toVersionId == aOther.toVersionId &&
           updateRegion == aOther.updateRegion;
}

void WriteDownloadedPackageToStream(std::ostream& aStream, const TDownloadedProduct& aEntry)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s: Product",
                                                   "NChartfix::WriteDownloadedPackageToStream"));
    aStream << 'P' << NConstants::kCacheSeparator;
    WriteProductFields(aStream, aEntry.fromVersionId, aEntry.toVersionId, aEntry.product);
    // HasLine cuts exactly one character off the end, so the record has to end in a single line
    // feed.
    aStream << '\n' << std::flush;
}

void WriteDownloadedPackageToStream(std::ostream& aStream, const TDownloadedUpdateRegion& aEntry)
{
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s: Update region",
                                                   "NChartfix::WriteDownloadedPackageToStream"));
    aStream << 'R' << NConstants::kCacheSeparator;
    WriteProductFields(aStream, aEntry.fromVersionId, aEntry.toVersionId, aEntry.updateRegion.getProduct());
    WriteField(aStream, aEntry.updateRegion.getId());
    aStream << '\n' << std::flush;
}

// From "12:7:" it returns 12 and leaves "7:". The text is shortened only after the number has been
// accepted, so a throw leaves aRemainder as it was.
int32_t GetNext(std::string& aRemainder)
{
    if (aRemainder.empty()) {
        ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s: empty input line",
                                                       "NChartfix::GetNext"));
        throw std::invalid_argument("Empty input line");
    }
    const auto delimiter = aRemainder.find(NConstants::kCacheSeparator);
    if (delimiter == std::string::npos) {
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s: delimiter not found in the line: %s",
                                      "NChartfix::GetNext", aRemainder.c_str()));
        throw std::invalid_argument("Delimiter not found");
    }
    std::istringstream field(aRemainder.substr(0, delimiter));
    int32_t value = 0;
    // Extraction fails on an empty field and on a number outside 32 bits. The second test refuses
    // trailing characters, so "12x" fails while "12 " passes.
    if (!(field >> value) || !(field >> std::ws).eof()) {
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("CleaningCacheFileManager::%s: not a number in the line: %s",
                                      "NChartfix::GetNext", aRemainder.c_str()));
        throw std::invalid_argument("Not a number");
    }
    aRemainder.erase(0, delimiter + 1);
    return value;
}

CleaningCacheFileManager& CleaningCacheFileManager::Instance()
{
    // Never destroyed: jobs may still use it while the process ends.
    static auto* instance = new CleaningCacheFileManager();
    return *instance;
}

// Changes the path that the unlocked bodies share, so the caller must hold iMutex and call this
// before any of them. The name is appended as it is, with no separator added.
void CleaningCacheFileManager::SetFolder(const std::string& aCacheFolder)
{
    iFilePath = aCacheFolder + NConstants::kCacheFileName;
}

TCachedSelection CleaningCacheFileManager::Read(NFiles::EReadResult* aRead) const
{
    TCachedSelection selection;
    std::string text;
    int error = 0;
    const auto result = NFiles::ReadStickFile(iFilePath, text, &error);
    if (aRead)
        *aRead = result;
    // An empty file goes on to the loop below, which then has nothing to do. A missing file is
    // noted only as information, while the other failures are logged as errors too.
    if (result != NFiles::EReadResult::EOk && result != NFiles::EReadResult::EEmpty) {
        LogCannotOpen(iFilePath);
        if (result != NFiles::EReadResult::EMissing)
            ChartfixLog::LogError(ChartfixLog::CreateLogMsg("CleaningCacheFileManager: cannot read %s: %s",
                                                            iFilePath.c_str(),
                                                            ReadFailureText(result, error).c_str()));
        return selection;
    }
    std::size_t start = 0;
    // A last line without a line feed is parsed like the others, and a closing line feed does not
    // produce an extra blank line.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        ParseLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), selection);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return selection;
}

// Both vectors are turned into text before the file is touched. An empty selection is written as
// empty text; the file is not deleted.
bool CleaningCacheFileManager::Save(const TCachedSelection& aSelection) const
{
    std::ostringstream text;
    for (const auto& product : aSelection.products)
        WriteDownloadedPackageToStream(text, product);
    for (const auto& region : aSelection.updateRegions)
        WriteDownloadedPackageToStream(text, region);
    std::string error;
    if (NFiles::WriteFileAtomically(iFilePath, text.str(), error))
        return true;
    LogCannotOpen(iFilePath);
    ChartfixLog::LogError("CleaningCacheFileManager: " + error);
    return false;
}

// The file is read whole and written again whole with the new line at its end. Missing and empty
// files pass the check below and end up holding just that line.
bool CleaningCacheFileManager::Append(const std::string& aLine) const
{
    std::string text;
    const auto result = NFiles::ReadStickFile(iFilePath, text);
    // A file that exists but cannot be read whole is kept rather than replaced by one line.
    if (NFiles::IsUnreadable(result) || result == NFiles::EReadResult::ETooLarge) {
        LogCannotOpen(iFilePath);
        return false;
    }
    // A fetch retried after a kill must not record itself twice.
    if (HasLine(text, aLine))
        return true;
    // Without this, an unterminated "P:1:2:3:4:5:" would run into the new record on one line, and
    // ParseLine would read the first five fields and lose the rest.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    std::string error;
    if (NFiles::WriteFileAtomically(iFilePath, text + aLine, error))
        return true;
    LogCannotOpen(iFilePath);
    ChartfixLog::LogError("CleaningCacheFileManager: " + error);
    return false;
}

// The member pointer chooses the vector and thereby the entry type, so one body serves both kinds.
// Save runs even when nothing matched, so the result tells whether the file was written, not
// whether the entry was in it.
template <typename Entry>
bool CleaningCacheFileManager::Remove(std::vector<Entry> TCachedSelection::*aList, const Entry& aEntry)
{
    auto read = NFiles::EReadResult::EOk;
    TCachedSelection selection = Read(&read);
    // A file that exists but cannot be read whole is kept rather than rewritten without its lines.
    if (NFiles::IsUnreadable(read) || read == NFiles::EReadResult::ETooLarge)
        return false;
    auto& list = selection.*aList;
    // Takes out all equal entries, including repeats, and keeps the order of the others.
    list.erase(std::remove(list.begin(), list.end(), aEntry), list.end());
    return Save(selection);
}

TCachedSelection CleaningCacheFileManager::ReadTheCachedSelection(const std::string& aCacheFolder)
{
    auto read = NFiles::EReadResult::EOk;
    return ReadTheCachedSelection(aCacheFolder, read);
}

TCachedSelection CleaningCacheFileManager::ReadTheCachedSelection(const std::string& aCacheFolder,
                                                                  NFiles::EReadResult& aRead)
{
    LogOperation("NChartfix::CleaningCacheFileManager::ReadTheCachedSelection");
    // Taken before SetFolder, since another thread could otherwise change iFilePath between
    // setting and reading it. The other operations keep the same order.
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Read(&aRead);
}

bool CleaningCacheFileManager::SaveTheSelection(const std::string& aCacheFolder,
                                                const TCachedSelection& aSelection)
{
    LogOperation("NChartfix::CleaningCacheFileManager::SaveTheSelection");
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Save(aSelection);
}

bool CleaningCacheFileManager::SaveDownloadedPackageToCache(const std::string& aCacheFolder,
                                                            const TDownloadedProduct& aEntry)
{
    LogOperation("NChartfix::CleaningCacheFileManager::SaveDownloadedPackageToCache");
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Append(LineOf(aEntry));
}

bool CleaningCacheFileManager::SaveDownloadedPackageToCache(const std::string& aCacheFolder,
                                                            const TDownloadedUpdateRegion& aEntry)
{
    LogOperation("NChartfix::CleaningCacheFileManager::SaveDownloadedPackageToCache");
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Append(LineOf(aEntry));
}

void CleaningCacheFileManager::RemoveLeftovers(const std::string& aCacheFolder)
{
    // With an empty folder the path would be the bare file name, and the cleanup would run in the
    // current folder.
    if (aCacheFolder.empty())
        return;
    // This class writes under the same lock, so no write of its own is under way whose temporary
    // could be taken for a leftover.
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    NFiles::RemoveLeftoverTemporaries(iFilePath);
}

bool CleaningCacheFileManager::RemoveDownloadedPackageFromCache(const std::string& aCacheFolder,
                                                                const TDownloadedProduct& aEntry)
{
    LogOperation("NChartfix::CleaningCacheFileManager::RemoveDownloadedPackageFromCache");
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Remove(&TCachedSelection::products, aEntry);
}

bool CleaningCacheFileManager::RemoveDownloadedPackageFromCache(const std::string& aCacheFolder,
                                                                const TDownloadedUpdateRegion& aEntry)
{
    LogOperation("NChartfix::CleaningCacheFileManager::RemoveDownloadedPackageFromCache");
    boost::lock_guard<boost::mutex> lock(iMutex);
    SetFolder(aCacheFolder);
    return Remove(&TCachedSelection::updateRegions, aEntry);
}

} // namespace NChartfix
