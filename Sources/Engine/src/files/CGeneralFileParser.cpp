/*
 * Turns the JSON text of the general file into values that other threads can query. Parse reads
 * the file and hands the text to ParseJson, which takes the mutex, builds the document and lets
 * CReaders apply one key after another to the parser's members, notifying the observer of changes.
 * The getters take the same mutex and return copies. The file's version matters beyond its own
 * getter: it decides whether a missing interface date or speed is acceptable.
 */
#include "CGeneralFileParser.h"

#include "common/DecimalId.h"
#include "files/StickFile.h"

#include <Chartfix/ChartfixLog.h>

#include <rapidjson/document.h>

#include <boost/thread/lock_guard.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>

namespace NChartfix {

namespace {

using TObject = rapidjson::Value;

// The value must be an object, as FindMember requires; callers check that first. Of several
// members with the same name the first is returned.
const TObject* Member(const TObject& aObject, const char* aName)
{
    const auto found = aObject.FindMember(aName);
    return found == aObject.MemberEnd() ? nullptr : &found->value;
}

// Built from the stored length, because a JSON string may contain a NUL character that would cut a
// plain C string short.
std::string NameOf(const TObject& aName)
{
    return std::string(aName.GetString(), aName.GetStringLength());
}

// YYYYMMDD with a month 1 to 12 and a day of at most 31.
bool IsApiDate(int32_t aValue)
{
    // For 20161111 the remainder 1111 gives month 11 and day 11. A negative number gives a month
    // of 0 or less and is refused.
    const int32_t month = (aValue % 10000) / 100;
    const int32_t day = aValue % 100;
    return month >= 1 && month <= 12 && day <= 31;
}

// Reads what "%d.%d" reads: optional blanks, a signed decimal integer, a point, optional blanks, a
// signed decimal integer; anything after it is ignored. False for anything else or an overflow.
bool ReadVersionNumbers(const std::string& aText, int& aMajor, int& aMinor)
{
    const char* position = aText.c_str();
    // The same steps read both numbers, with the point expected only before the second. "3.1"
    // gives 3 and 1, " 3. 1beta" does too, and "3" fails for want of a point. The first target may
    // already be written when the answer is false.
    for (int* target : {&aMajor, &aMinor}) {
        if (target == &aMinor) {
            if (*position != '.')
                return false;
            ++position;
        }
        while (std::isspace(static_cast<unsigned char>(*position)))
            ++position;
        const char* start = position;
        if (*position == '+' || *position == '-')
            ++position;
        // Guarantees that strtol has at least one digit to convert, so its 0 for "no number"
        // cannot be taken for a value.
        if (!std::isdigit(static_cast<unsigned char>(*position)))
            return false;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise be mistaken for a failure. The explicit limits matter where long is wider than
        // int.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(start, &end, 10);
        if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        *target = static_cast<int>(value);
        position = end;
    }
    return true;
}

// Indexed by the nesting level of the size table, 0 for the product group to 4 for the region, so
// the order must match TSizePerRegion.
const char* const kIdLevelErrors[] = {
    "productGroupIdStr not an integer", "supplierIdStr not an integer", "baselineIdStr not an integer",
    "productIdStr not an integer",      "regionIdStr not an integer",
};

// Calls aInsert(id, value) for every member of a size table level whose name is a decimal id.
template <typename Insert> void ForEachIdMember(const TObject& aObject, int aLevel, Insert aInsert)
{
    // The first member of a name decides, as a lookup by name would find it: a later one is
    // skipped. (A name is all digits here, so a lookup would always succeed; looking each one up
    // would only make a long level of a hostile file quadratic.)
    std::set<std::string> seen;
    for (auto member = aObject.MemberBegin(); member != aObject.MemberEnd(); ++member) {
        std::string name = NameOf(member->name);
        int32_t id = 0;
        if (!NDecimalId::ParseStrict(name, id)) {
            ChartfixLog::LogError(kIdLevelErrors[aLevel]);
            continue;
        }
        // The name is marked as seen before its value is judged. With "7" first holding a string
        // and then 5 at the region level, the string is dropped by FillSizes, the 5 is skipped
        // here, and id 7 gets no entry.
        if (seen.insert(std::move(name)).second)
            aInsert(id, member->value);
    }
}

// Ends the recursion: for a map to int64_t this overload is preferred to the template below. A
// value that is not an integer in int range leaves no entry, and GetSizePerRegion then answers 0.
void FillSizes(const TObject& aObject, int aLevel, std::map<int, int64_t>& aSizes)
{
    ForEachIdMember(aObject, aLevel, [&aSizes](int32_t aId, const TObject& aValue) {
        if (aValue.IsInt())
            aSizes.emplace(aId, aValue.GetInt());
    });
}

// Descends one map level per call. The depth comes from the map type and not from the file, so
// nesting in the text cannot deepen it. {"1":{"2":{"3":{"4":{"5":700}}}}} becomes the size 700
// under the ids 1, 2, 3, 4 and 5.
template <typename Inner> void FillSizes(const TObject& aObject, int aLevel, std::map<int, Inner>& aLevelMap)
{
    ForEachIdMember(aObject, aLevel, [&aLevelMap, aLevel](int32_t aId, const TObject& aValue) {
        if (!aValue.IsObject())
            return;
        Inner inner;
        FillSizes(aValue, aLevel + 1, inner);
        aLevelMap.emplace(aId, std::move(inner));
    });
}

} // namespace

// The nine readers of one parse, run with the parser's mutex held.
class CGeneralFileParser::CReaders
{
public:
    CReaders(CGeneralFileParser& aParser, const TObject& aRoot) : iParser(aParser), iRoot(aRoot) {}

    bool ReadAll()
    {
        // The version must be read first, since ReadZelkoApiVersion consults it. Each later call
        // stands to the left of "&& ok", so it runs even after a failure; the other way round, one
        // bad key would keep all later keys from being read.
        bool ok = ReadVersion();
        ok = ReadZelkoApiVersion() && ok;
        ok = ReadUniqueId() && ok;
        ok = ReadMapSpace(kAvailable) && ok;
        ok = ReadMapSpace(kUsed) && ok;
        ok = ReadMapSpace(kTemp) && ok;
        ok = ReadSizePerRegion() && ok;
        ok = ReadSpeeds(kBytes) && ok;
        ok = ReadSpeeds(kOperations) && ok;
        return ok;
    }

private:
    // Describes one space key, so that ReadMapSpace can serve all three: the member to fill, the
    // observer method to call and the log texts are data.
    struct TMapSpaceKey
    {
        const char* key;
        int64_t CGeneralFileParser::*value;
        void (IChartfixObserver::*notice)(const int64_t&);
        const char* absentText;
        bool absentIsWarning;
        const char* wrongTypeText;
    };

    struct TSpeedKey
    {
        const char* key;
        std::map<std::string, double> CGeneralFileParser::*speeds;
        const char* absentText;
        const char* wrongTypeText;
        const char* notNumberText;
        const char* negativeText;
    };

    static constexpr TMapSpaceKey kAvailable = {"available_map_space",
                                                &CGeneralFileParser::iAvailableMapSpace,
                                                &IChartfixObserver::FreeMapSpaceChanged,
                                                "Document does not contain available_map_space member",
                                                false,
                                                "Key available_map_space should be an uint64"};
    static constexpr TMapSpaceKey kUsed = {"used_map_space",
                                           &CGeneralFileParser::iUsedMapSpace,
                                           &IChartfixObserver::UsedMapSpaceChanged,
                                           "Document does not contain used_map_space member",
                                           false,
                                           "Key used_map_space should be an uint64"};
    // An absent key is logged as a warning here instead of an error; the reader still stores 0 and
    // returns false.
    static constexpr TMapSpaceKey kTemp = {"temp_map_space",
                                           &CGeneralFileParser::iTempMapSpace,
                                           &IChartfixObserver::TempMapSpaceChanged,
                                           "Document does not contain temp_map_space member, will be 0",
                                           true,
                                           "Key temp_map_space should be an uint64, will be 0"};
    static constexpr TSpeedKey kBytes = {"bytes_per_second",
                                         &CGeneralFileParser::iBytesPerSecond,
                                         "Document does not contain bytes_per_second member",
                                         "Key bytes_per_second should be an object",
                                         "Bytes per second value is not a number",
                                         "Bytes per second value invalid/overflow"};
    static constexpr TSpeedKey kOperations = {"operations_per_second",
                                              &CGeneralFileParser::iOperationsPerSecond,
                                              "Document does not contain operations_per_second member",
                                              "Key operations_per_second should be an object",
                                              "Operations per second value is not a number",
                                              "Operations per second value invalid/overflow"};

    bool ReadVersion()
    {
        const TObject* value = Member(iRoot, "version");
        if (!value || !value->IsString()) {
            ChartfixLog::LogError(value ? "Key version should be a string"
                                        : "Document does not contain version member");
            // "0.0" is lower than 3.1 and 3.3, so the rest of this parse and later speed lookups
            // treat the file as an old one. This reset raises no notice.
            iParser.iVersion = "0.0";
            return false;
        }
        const std::string version = NameOf(*value);
        if (version != iParser.iVersion) {
            iParser.iVersion = version;
            iParser.iObserver.VersionChanged(version);
        }
        return true;
    }

    bool ReadZelkoApiVersion()
    {
        const TObject* value = Member(iRoot, "zelko_api_version");
        if (!value) {
            ChartfixLog::LogError(
                "CGeneralFileParser::ParseZelkoApiVersion Document does not contain zelko_api_version");
        } else if (value->IsInt() && IsApiDate(value->GetInt())) {
            const int32_t apiVersion = value->GetInt();
            if (apiVersion != iParser.iZelkoApiVersion) {
                iParser.iObserver.ZelkoApiVersionChanged(kDefaultZelkoApiVersion, apiVersion);
                iParser.iZelkoApiVersion = apiVersion;
            }
            return true;
        } else {
            ChartfixLog::LogError("CGeneralFileParser::ParseZelkoApiVersion zelko_api_version should be an "
                                  "integer, representing date in format YYYYMMDD");
        }
        // Files older than 3.1 need not name the interface date.
        if (!iParser.IsVersionLowerThan(3, 1))
            return false;
        // Reached when the date is absent or malformed and the version is below 3.1, for example
        // 3.0. From 3.1 on the reader fails instead and the date kept from before stays. The
        // default is stored without a notice.
        iParser.iZelkoApiVersion = kDefaultZelkoApiVersion;
        return true;
    }

    bool ReadUniqueId()
    {
        const TObject* value = Member(iRoot, "unique_id");
        if (!value || !value->IsString()) {
            ChartfixLog::LogError(value ? "Key unique_id should be a string"
                                        : "Document does not contain unique_id member");
            // Unlike the version, the id from an earlier parse is kept on failure.
            return false;
        }
        const std::string uniqueId = NameOf(*value);
        if (uniqueId != iParser.iUniqueId) {
            iParser.iUniqueId = uniqueId;
            iParser.iObserver.UniqueIdChanged(uniqueId);
        }
        return true;
    }

    bool ReadMapSpace(const TMapSpaceKey& aKey)
    {
        int64_t& kept = iParser.*aKey.value;
        const TObject* value = Member(iRoot, aKey.key);
        // Kept as a signed 64-bit count: a larger number would turn negative, so it is refused.
        if (!value || !value->IsUint64() || !value->IsInt64()) {
            if (!value && aKey.absentIsWarning)
                ChartfixLog::LogWarning(aKey.absentText);
            else
                ChartfixLog::LogError(value ? aKey.wrongTypeText : aKey.absentText);
            // A number left from an earlier file must not pass for the current one, so it is
            // dropped, without a notice.
            kept = 0;
            return false;
        }
        const int64_t space = value->GetInt64();
        // Because the members start at 0, a first file that says 0 raises no notice.
        if (space != kept) {
            kept = space;
            (iParser.iObserver.*aKey.notice)(space);
        }
        return true;
    }

    bool ReadSizePerRegion()
    {
        // Cleared before any check, so a failure leaves an empty table and not the sizes of an
        // earlier file.
        iParser.iSizePerRegion.clear();
        const TObject* value = Member(iRoot, "size_per_region");
        if (!value || !value->IsObject()) {
            ChartfixLog::LogError(value ? "Key size_per_region should be an object"
                                        : "Document does not contain size_per_region member");
            return false;
        }
        // Built aside and swapped in once complete. Entries that FillSizes skips do not make this
        // reader fail.
        TSizePerRegion sizes;
        FillSizes(*value, 0, sizes);
        iParser.iSizePerRegion.swap(sizes);
        return true;
    }

    bool ReadSpeeds(const TSpeedKey& aKey)
    {
        auto& speeds = iParser.*aKey.speeds;
        speeds.clear();
        const TObject* value = Member(iRoot, aKey.key);
        if (!value) {
            // An absent key is accepted and leaves the map empty; SpeedOrDefault then answers by
            // the file's version.
            ChartfixLog::LogInfo(aKey.absentText);
            return true;
        }
        if (!value->IsObject()) {
            ChartfixLog::LogInfo(aKey.wrongTypeText);
            return false;
        }
        for (auto member = value->MemberBegin(); member != value->MemberEnd(); ++member) {
            if (!member->value.IsNumber()) {
                ChartfixLog::LogError(aKey.notNumberText);
                return false;
            }
            const double speed = member->value.GetDouble();
            // The first bad value ends the reading, but speeds already stored remain:
            // {"a":2,"b":-1,"c":3} keeps only "a" and returns false.
            if (speed < 0) {
                ChartfixLog::LogError(aKey.negativeText);
                return false;
            }
            speeds.emplace(NameOf(member->name), speed);
        }
        return true;
    }

    CGeneralFileParser& iParser;
    const TObject& iRoot;
};

// Reads no file: until a parse succeeds in replacing them, the getters answer with these starting
// values.
CGeneralFileParser::CGeneralFileParser(const std::string& aGeneralFilePath, IChartfixObserver& aObserver)
    : iVersion("0.0"), iZelkoApiVersion(kDefaultZelkoApiVersion), iAvailableMapSpace(0), iUsedMapSpace(0),
      iTempMapSpace(0), iGeneralFilePath(aGeneralFilePath), iObserver(aObserver)
{}

CGeneralFileParser::~CGeneralFileParser() = default;

bool CGeneralFileParser::Parse()
{
    ChartfixLog::LogInfo("CGeneralFileParser::Parse");
    std::string text;
    switch (NFiles::ReadStickFile(iGeneralFilePath, text)) {
    case NFiles::EReadResult::EOk:
        // ParseJson takes the mutex itself, so it must not be held here; boost::mutex cannot be
        // locked twice by one thread.
        return ParseJson(text.c_str());
    case NFiles::EReadResult::EMissing:
    case NFiles::EReadResult::ECannotOpen:
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("Could not open %s", iGeneralFilePath.c_str()));
        return false;
    case NFiles::EReadResult::EEmpty:
        ChartfixLog::LogInfo("General file is empty");
        return false;
    case NFiles::EReadResult::ETooLarge:
        ChartfixLog::LogError(
            ChartfixLog::CreateLogMsg("General file is too large: %s", iGeneralFilePath.c_str()));
        return false;
    case NFiles::EReadResult::EReadFailed:
        // Leaves the switch for the shared failure message below it.
        break;
    }
    ChartfixLog::LogError("Bytes read not equal to the length of the file");
    return false;
}

bool CGeneralFileParser::ParseJson(const char* aText)
{
    // Held until all readers are done, so a getter cannot see a half-applied file. Two separate
    // getter calls may still see different files if a parse runs between them.
    boost::lock_guard<boost::mutex> lock(iMutex);
    if (!aText) {
        ChartfixLog::LogError("JSON parse error: no text");
        return false;
    }
    rapidjson::Document document;
    // The iterative parser accepts the same grammar without recursion: deep nesting cannot
    // exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(aText);
    if (document.HasParseError()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("JSON parse error: %d (%u)",
                                                        static_cast<int>(document.GetParseError()),
                                                        static_cast<unsigned>(document.GetErrorOffset())));
        // Text that does not parse, or whose root is not an object, changes nothing: all values of
        // the previous parse stay, and no reader runs.
        return false;
    }
    if (!document.IsObject()) {
        ChartfixLog::LogError("Document root is not an object");
        return false;
    }
    return CReaders(*this, document).ReadAll();
}

bool CGeneralFileParser::IsVersionLowerThan(int aMajor, int aMinor) const
{
    int major = 0;
    int minor = 0;
    if (!ReadVersionNumbers(iVersion, major, minor)) {
        ChartfixLog::LogError(
            ChartfixLog::CreateLogMsg("Version string has wrong format: %s", iVersion.c_str()));
        // An unreadable version counts as older than any other, which selects the lenient handling
        // of old files.
        return true;
    }
    // Compares the numbers, not a decimal fraction. Against 3.3, version 3.1 is lower, while 3.10
    // is not, because 10 is at least 3; 4.0 is not either, whatever its minor number.
    return !(major > aMajor || (major == aMajor && minor >= aMinor));
}

std::string CGeneralFileParser::GetVersion() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iVersion;
}

std::string CGeneralFileParser::GetUniqueId() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iUniqueId;
}

int CGeneralFileParser::GetZelkoApiVersion() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iZelkoApiVersion;
}

int64_t CGeneralFileParser::GetFreeMapSpace() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iAvailableMapSpace;
}

int64_t CGeneralFileParser::GetUsedMapSpace() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iUsedMapSpace;
}

int64_t CGeneralFileParser::GetTempMapSpace() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iTempMapSpace;
}

// Copies the whole nested table under the lock, so the caller can go through it while another
// parse runs. GetSizePerRegion avoids that copy for a single size.
CGeneralFileParser::TSizePerRegion CGeneralFileParser::GetSizesPerRegion() const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    return iSizePerRegion;
}

boost::optional<double> CGeneralFileParser::SpeedOrDefault(const std::map<std::string, double>& aSpeeds,
                                                           const std::string& aKey) const
{
    // Locks here because the callers pass the map by reference without reading it. They must not
    // hold the mutex themselves, and it must cover the version check below as well as the lookup.
    boost::lock_guard<boost::mutex> lock(iMutex);
    const auto found = aSpeeds.find(aKey);
    if (found != aSpeeds.end())
        return found->second;
    if (IsVersionLowerThan(3, 3))
        return 0.0;
    return boost::none;
}

boost::optional<double> CGeneralFileParser::GetBytesPerSecond(const std::string& aKey) const
{
    return SpeedOrDefault(iBytesPerSecond, aKey);
}

boost::optional<double> CGeneralFileParser::GetOperationsPerSecond(const std::string& aKey) const
{
    return SpeedOrDefault(iOperationsPerSecond, aKey);
}

// Walks the five levels with find, which adds no entries to the table as it searches. A stored
// size of 0 and a missing id give the same answer, so a caller cannot tell them apart.
int64_t CGeneralFileParser::GetSizePerRegion(int aProductGroupId, int aSupplierId, int aBaselineId,
                                             int aProductId, int aRegionId) const
{
    boost::lock_guard<boost::mutex> lock(iMutex);
    const auto group = iSizePerRegion.find(aProductGroupId);
    if (group == iSizePerRegion.end())
        return 0;
    const auto supplier = group->second.find(aSupplierId);
    if (supplier == group->second.end())
        return 0;
    const auto baseline = supplier->second.find(aBaselineId);
    if (baseline == supplier->second.end())
        return 0;
    const auto product = baseline->second.find(aProductId);
    if (product == baseline->second.end())
        return 0;
    const auto region = product->second.find(aRegionId);
    return region == product->second.end() ? 0 : region->second;
}

} // namespace NChartfix
