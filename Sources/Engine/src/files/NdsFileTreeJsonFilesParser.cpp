/*
 * Turns installed packages into the text of ACTIONS.JSON and back, and loads, saves and removes
 * that file under one process-wide mutex. The text nests objects by five ids, with an action in
 * the innermost one. Writing groups the packages level by level, and reading walks the same
 * levels, collects the ids on the way down and builds a package at the bottom. The parser class
 * returns plain text and lists, in which a failure looks like an empty result, while
 * NActionsFile::Read also gives a state and a reason.
 */
#include <Chartfix/ChartfixLog.h>
#include <Chartfix/NdsFileTreeJsonFilesParser.h>

#include "ActionsFile.h"

#include "common/Constants.h"
#include "common/DecimalId.h"
#include "common/UpdateActionTexts.h"
#include "files/AtomicFile.h"
#include "files/StickFile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace NChartfix {

namespace {

using TWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using TPackages = std::vector<const TInstalledPackage*>;

// The order here is the nesting order in the file and the index order of the aIds arrays.
// Reordering it changes the file format and the indexes that PackageOf relies on.
constexpr int kLevels = 5;
constexpr int32_t TInstalledPackage::*kLevelIds[kLevels] = {
    &TInstalledPackage::productGroupId, &TInstalledPackage::supplierId, &TInstalledPackage::baselineId,
    &TInstalledPackage::productId, &TInstalledPackage::regionId};

// Logged with an operation or type that the text tables do not hold.
constexpr const char kInvalidKeyText[] = "invalid map<K, T> key";

// Every load, save and removal of ACTIONS.JSON in the process, one at a time.
boost::mutex& ActionsFileMutex()
{
    static boost::mutex iMutex;
    return iMutex;
}

// The pointers refer to the caller's packages and are not owned, so the vector behind them must
// outlive the grouping.
struct TGroup
{
    int32_t id;
    TPackages packages;
};

// The packages grouped by their id at a level, groups in the order of their first package.
std::vector<TGroup> GroupBy(const TPackages& aPackages, int aLevel)
{
    std::vector<TGroup> groups;
    for (const TInstalledPackage* package : aPackages) {
        const int32_t id = package->*kLevelIds[aLevel];
        // A linear search keeps the groups in order of first appearance, where a sorted map would
        // order them by id. Ids 7, 3, 7 give group 7 with two packages, then group 3 with one.
        auto group = groups.begin();
        while (group != groups.end() && group->id != id)
            ++group;
        if (group == groups.end())
            groups.push_back(TGroup{id, {package}});
        else
            group->packages.push_back(package);
    }
    return groups;
}

void WriteKey(TWriter& aWriter, int32_t aId)
{
    const std::string key = std::to_string(aId);
    aWriter.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
}

void WriteString(TWriter& aWriter, const std::string& aText)
{
    aWriter.String(aText.c_str(), static_cast<rapidjson::SizeType>(aText.size()));
}

void WriteAction(TWriter& aWriter, const TUpdateAction& aAction)
{
    aWriter.StartObject();
    aWriter.Key(NConstants::kOperationKey);
    auto operation = NUpdateActionTexts::OperationText(aAction.operation);
    if (!operation) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg(
            "Incorrect operation: %d, %s", static_cast<int>(aAction.operation), kInvalidKeyText));
        // The key is already written, so a value has to follow for the JSON to stay well formed;
        // the undefined operation's text fills it.
        operation = NUpdateActionTexts::OperationText(EOperationUndefined);
    }
    WriteString(aWriter, *operation);
    // Only the two update operations carry a type and the partial flag. ReadAction applies the
    // same condition, so the two must change together.
    if (aAction.operation == EOperationAutoUpdate || aAction.operation == EOperationUpdate) {
        aWriter.Key(NConstants::kTypeKey);
        auto type = NUpdateActionTexts::TypeText(aAction.type);
        if (!type) {
            ChartfixLog::LogError(ChartfixLog::CreateLogMsg("Incorrect type: %d, %s",
                                                            static_cast<int>(aAction.type), kInvalidKeyText));
            type = NUpdateActionTexts::TypeText(ETypeUndefined);
        }
        WriteString(aWriter, *type);
        aWriter.Key(NConstants::kForcePartialKey);
        aWriter.Bool(aAction.forcePartial);
    }
    aWriter.EndObject();
}

// Writes members only; the caller has opened the object and closes it afterwards. A package with
// group 1, supplier 2, baseline 3, product 4 and region 5 becomes "1", "2", "3", "4", "5" nested
// in that order, with the action as the value of "5".
void WriteLevel(TWriter& aWriter, const TPackages& aPackages, int aLevel)
{
    if (aLevel == kLevels - 1) {
        // Every package gets its own region member, even one whose ids repeat another's.
        for (const TInstalledPackage* package : aPackages) {
            // Equal ids give a repeated member name in one object. ReadLevel walks the members in
            // turn instead of looking them up by name, so it gets each of them back.
            WriteKey(aWriter, package->regionId);
            WriteAction(aWriter, package->updateAction);
        }
        return;
    }
    for (const TGroup& group : GroupBy(aPackages, aLevel)) {
        WriteKey(aWriter, group.id);
        aWriter.StartObject();
        WriteLevel(aWriter, group.packages, aLevel + 1);
        aWriter.EndObject();
    }
}

using TObject = rapidjson::Value;

// Starts from a default action and overwrites only what is present with the expected JSON type. A
// missing or mistyped member keeps the default silently, while an unknown text keeps it and is
// logged.
TUpdateAction ReadAction(const TObject& aObject)
{
    TUpdateAction action;
    const auto operation = aObject.FindMember(NConstants::kOperationKey);
    if (operation != aObject.MemberEnd() && operation->value.IsString()) {
        const std::string text = operation->value.GetString();
        if (const auto known = NUpdateActionTexts::OperationFromText(text))
            action.operation = *known;
        else
            ChartfixLog::LogError(
                ChartfixLog::CreateLogMsg("Incorrect operation: %s, %s", text.c_str(), kInvalidKeyText));
    }
    // For other operations a type or partial flag in the object is not looked at.
    if (action.operation != EOperationAutoUpdate && action.operation != EOperationUpdate)
        return action;
    const auto type = aObject.FindMember(NConstants::kTypeKey);
    if (type != aObject.MemberEnd() && type->value.IsString()) {
        const std::string text = type->value.GetString();
        if (const auto known = NUpdateActionTexts::TypeFromText(text))
            action.type = *known;
        else
            ChartfixLog::LogError(
                ChartfixLog::CreateLogMsg("Incorrect type: %s, %s", text.c_str(), kInvalidKeyText));
    }
    const auto forcePartial = aObject.FindMember(NConstants::kForcePartialKey);
    if (forcePartial != aObject.MemberEnd() && forcePartial->value.IsBool())
        action.forcePartial = forcePartial->value.GetBool();
    return action;
}

TInstalledPackage PackageOf(const int32_t (&aIds)[kLevels], const TObject& aAction)
{
    // The indexes follow kLevelIds: 1 is the supplier, 2 the baseline, 3 the product and 4 the
    // region, so they are passed out of numeric order here. The file carries just ids and an
    // action, so the name, version name and release date are fixed texts.
    TInstalledPackage package("", aIds[0], aIds[3], aIds[4], aIds[2], aIds[1], -1, "", "", 0, {}, 0,
                              TUpdateAction());
    package.name = "DUMMY NAME";
    package.versionName = "DUMMY VERSION NAME";
    package.mapDataReleaseDate = "DUMMY RELEASE DATE";
    package.updateAction = ReadAction(aAction);
    return package;
}

// Depth first in document order; members whose value is not an object are skipped.
void ReadLevel(const TObject& aObject, int aLevel, int32_t (&aIds)[kLevels],
               std::vector<TInstalledPackage>& aOut)
{
    // All levels of the recursion share aIds. Each level overwrites its own slot and leaves those
    // above alone, so at the bottom the array holds the full path of the current member.
    for (auto member = aObject.MemberBegin(); member != aObject.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        // A name that is refused drops that member with everything below it; its siblings are
        // still read.
        if (!NDecimalId::ParseLeading(name, aIds[aLevel])) {
            ChartfixLog::LogError(
                ChartfixLog::CreateLogMsg("Id out of range in ACTIONS.JSON: %s", name.c_str()));
            continue;
        }
        if (!member->value.IsObject())
            continue;
        if (aLevel == kLevels - 1)
            aOut.push_back(PackageOf(aIds, member->value));
        else
            ReadLevel(member->value, aLevel + 1, aIds, aOut);
    }
}

// False, with its error line, when the document's version is not one this reader understands.
bool HasReadableVersion(const rapidjson::Document& aDocument)
{
    const char* const key = NConstants::kVersionKey;
    const auto version = aDocument.IsObject() ? aDocument.FindMember(key) : aDocument.MemberEnd();
    if (!aDocument.IsObject() || version == aDocument.MemberEnd()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("\"%s\" not found in ACTIONS.JSON", key));
        return false;
    }
    if (!version->value.IsString()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("\"%s\" in not string in ACTIONS.JSON", key));
        return false;
    }
    const std::string text = version->value.GetString();
    const auto point = text.find('.');
    if (point == std::string::npos) {
        ChartfixLog::LogError("Wrong version format in ACTIONS.JSON: '.' not found");
        return false;
    }
    // Only the part before the first point decides, so "3.1" and "3.12" both have the major
    // version "3". The comparison is textual: "03" would not equal "3".
    const std::string major = text.substr(0, point);
    if (major != NConstants::kActionsMajorVersion) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("\"%s\" in not equal to \"%s\" in ACTIONS.JSON",
                                                        NConstants::kActionsMajorVersion, major.c_str()));
        return false;
    }
    return true;
}

} // namespace

NdsFileTreeJsonFilesParser::NdsFileTreeJsonFilesParser() : iFileName(NConstants::kActionsFileName) {}

NdsFileTreeJsonFilesParser::NdsFileTreeJsonFilesParser(const NdsFileTreeJsonFilesParser&) = default;

NdsFileTreeJsonFilesParser::~NdsFileTreeJsonFilesParser() = default;

// No packages give an empty string, not an empty document; SaveActionsJson takes that as the
// request to remove the file.
std::string NdsFileTreeJsonFilesParser::CreateActionsJson(const std::vector<TInstalledPackage>& aPackages)
{
    if (aPackages.empty())
        return std::string();
    // The last package leads, then the others from the front.
    TPackages ordered{&aPackages.back()};
    // Stops one short of the end because the last package is already in front: A, B, C become C,
    // A, B. GroupBy keeps the order of first appearance, so this decides the order of groups in
    // the file.
    for (std::size_t i = 0; i + 1 < aPackages.size(); ++i)
        ordered.push_back(&aPackages[i]);

    rapidjson::StringBuffer buffer;
    TWriter writer(buffer);
    writer.StartObject();
    writer.Key(NConstants::kVersionKey);
    writer.String(NConstants::kActionsVersion);
    writer.Key(NConstants::kActionsKey);
    writer.StartObject();
    WriteLevel(writer, ordered, 0);
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Writing and removing share the mutex with the loads, so a load in this process does not overlap
// either of them.
bool NdsFileTreeJsonFilesParser::SaveActionsJson(const std::string& aFolder, const std::string& aJson)
{
    const std::string path = aFolder + iFileName;
    std::string error;
    boost::lock_guard<boost::mutex> lock(ActionsFileMutex());
    const bool saved = aJson.empty() ? NFiles::RemoveFileIfPresent(path, error)
                                     : NFiles::WriteFileAtomically(path, aJson, error);
    if (!saved)
        ChartfixLog::LogInfo(
            ChartfixLog::CreateLogMsg("Could not open the %s: %s", path.c_str(), error.c_str()));
    return saved;
}

// An empty string can mean an empty, missing, oversized or unreadable file. Callers that must tell
// these apart need NActionsFile::Read.
std::string NdsFileTreeJsonFilesParser::LoadActionsJson(const std::string& aFolder)
{
    std::string text;
    NFiles::EReadResult result;
    int readError = 0;
    {
        // The lock covers the read alone; the result and error number are kept in locals, so
        // logging happens after its release.
        boost::lock_guard<boost::mutex> lock(ActionsFileMutex());
        result = NFiles::ReadStickFile(aFolder + iFileName, text, &readError);
    }
    switch (result) {
    case NFiles::EReadResult::EOk:
    case NFiles::EReadResult::EEmpty:
        return text;
    case NFiles::EReadResult::ETooLarge:
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("ACTIONS.JSON is too large: %s", aFolder.c_str()));
        return std::string();
    case NFiles::EReadResult::EMissing:
    case NFiles::EReadResult::ECannotOpen:
    case NFiles::EReadResult::EReadFailed:
        break;
    }
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("Could not open the %s: %s", aFolder.c_str(), std::strerror(readError)));
    return std::string();
}

// An empty list stands both for a text that was refused and for a valid one without actions; the
// bool of NActionsFile::Parse separates the two.
std::vector<TInstalledPackage> NdsFileTreeJsonFilesParser::ParseActionsJson(const std::string& aJson)
{
    std::vector<TInstalledPackage> packages;
    if (!NActionsFile::Parse(aJson, packages))
        packages.clear();
    return packages;
}

bool NdsFileTreeJsonFilesParser::ClearActionsJson(const std::string& aFolder)
{
    const std::string path = aFolder + iFileName;
    boost::lock_guard<boost::mutex> lock(ActionsFileMutex());
    // The C library's remove also fails when there is no such file, so false does not mean that a
    // file is still there.
    return std::remove(path.c_str()) == 0;
}

// Compares the five level ids and nothing else; packages that differ in name, version or action
// still count as the same.
bool NdsFileTreeJsonFilesParser::HaveAllSameIds(const TInstalledPackage& aFirst,
                                                const TInstalledPackage& aSecond)
{
    for (const auto id : kLevelIds) {
        if (aFirst.*id != aSecond.*id)
            return false;
    }
    return true;
}

namespace NActionsFile {

// Packages are appended to aPackages, which is not cleared first. False is returned before any
// package is added, since the last check comes ahead of ReadLevel.
bool Parse(const std::string& aJson, std::vector<TInstalledPackage>& aPackages)
{
    ChartfixLog::LogInfo("ParseActionsJson");
    rapidjson::Document document;
    // The iterative parser keeps its stack on the heap, so deeply nested input cannot exhaust the
    // call stack. ReadLevel does recurse, but no deeper than kLevels.
    document.Parse<rapidjson::kParseIterativeFlag>(aJson.c_str(), aJson.size());
    if (document.HasParseError()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("Error during parsing: %d (at %d)",
                                                        static_cast<int>(document.GetParseError()), 491));
        return false;
    }
    if (!HasReadableVersion(document))
        return false;
    const auto actions = document.FindMember(NConstants::kActionsKey);
    // A document of a readable version without the actions member is valid and simply holds no
    // actions; a member of another type is an error.
    if (actions == document.MemberEnd())
        return true;
    if (!actions->value.IsObject()) {
        ChartfixLog::LogError(ChartfixLog::CreateLogMsg("A value is not an object: %d", 473));
        return false;
    }
    int32_t ids[kLevels] = {};
    ReadLevel(actions->value, 0, ids, aPackages);
    return true;
}

void RemoveLeftovers(const std::string& aFolder)
{
    // An empty folder would turn the path into a bare file name and move the cleanup to the
    // current folder.
    if (aFolder.empty())
        return;
    // SaveActionsJson writes under this mutex, so its temporary cannot be mistaken for a leftover
    // while the write is running.
    boost::lock_guard<boost::mutex> lock(ActionsFileMutex());
    NFiles::RemoveLeftoverTemporaries(aFolder + NConstants::kActionsFileName);
}

// Sorts the outcomes into four states: no file, a file that could not be read, one whose content
// is of no use, and a usable one. A reason is set for the second and third.
TContent Read(const std::string& aFolder)
{
    TContent content;
    std::string text;
    int error = 0;
    NFiles::EReadResult result;
    {
        boost::lock_guard<boost::mutex> lock(ActionsFileMutex());
        result = NFiles::ReadStickFile(aFolder + NConstants::kActionsFileName, text, &error);
    }
    switch (result) {
    case NFiles::EReadResult::EMissing:
        content.state = EState::EMissing;
        return content;
    case NFiles::EReadResult::ECannotOpen:
    case NFiles::EReadResult::EReadFailed:
        content.state = EState::EUnreadable;
        content.reason = NFiles::ReadFailureText(result, error);
        return content;
    // An empty file is unusable here, unlike a missing one, although LoadActionsJson returns an
    // empty string for both.
    case NFiles::EReadResult::EEmpty:
    case NFiles::EReadResult::ETooLarge:
        content.state = EState::EUnusable;
        content.reason = NFiles::ReadFailureText(result, error);
        return content;
    case NFiles::EReadResult::EOk:
        break;
    }
    if (Parse(text, content.actions)) {
        // Usable does not promise any entries: the list is empty when the document has no actions
        // or each of its members was skipped.
        content.state = EState::EUsable;
    } else {
        content.state = EState::EUnusable;
        content.actions.clear();
        content.reason = "not readable as actions of a known version";
    }
    return content;
}

} // namespace NActionsFile

} // namespace NChartfix
