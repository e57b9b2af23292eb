/*
 * Asks the map service which packages relate to the installed map and narrows the answers to at
 * most one table entry. Start sends the related-package request; its answer fans out to a metadata
 * request per usable package, and a package of the installed region gets two more, for the
 * download address and the name. iPending counts the requests still due, and UpdateState ends the
 * batch when the last one is settled. Batch numbers tell current answers from those of replaced
 * checks. The application version check runs beside this with its own number, address and key, and
 * leaves iPending alone.
 */
#include "service/MetadataDownloader.h"

#include "model/ProductNames.h"
#include "service/NewestPackage.h"
#include "service/VersionNumber.h"
#include "xml/CptMetadata.h"
#include "xml/DownloadInfo.h"
#include "xml/LocaleData.h"
#include "xml/RelatedPackages.h"
#include "xml/XmlDocument.h"
#include "xml/XmlParser.h"
#include <Platform/FilePublisher.h>

#include <Logger/Logger.h>

#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <exception>
#include <optional>

namespace NWholechart {
namespace {

// Request marks a query with its batch number and kind so that StopOutstanding can pick it out
// later. The refresh mark travels from GetLocaleData to the handler of its answer.
constexpr const char* kBatchProperty = "wholechartBatch";
constexpr const char* kKindProperty = "wholechartBatchKind";
constexpr const char* kRefreshProperty = "wholechartNameRefresh";

QString Tag(const char* handler)
{
    return QString("MetadataDownloader::%1()").arg(handler);
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Gives a null pointer when the body cannot be parsed as a Record, so callers have to test the
// result before they use it.
template <typename Record> std::shared_ptr<Record> Read(const QByteArray& body)
{
    return xml::XmlParser<Record>().Parse(body.constData(), static_cast<std::size_t>(body.size()));
}

// Logs the request (%1: its URL without the query, %2: the id, %3: the locale) and sends it.
void Send(web::DocumentQuery* query, const char* tag, const char* text, const QString& id,
          const QString& locale = QString())
{
    QString line = QString(text).arg(query->Url().toString(), id);
    // Only the locale request's text has a %3; calling arg() on the other texts would make Qt warn
    // about a missing place marker.
    if (!locale.isEmpty())
        line = line.arg(locale);
    Logger::LogInformation(tag, line);
    query->OnStart();
}

} // namespace

MetadataDownloader::MetadataDownloader(QObject* parent) : QObject(parent)
{
    // Until SetProductName is called, metadata is read by the rules of product index 0, "ZEPH".
    iProductName = ProductNames::Of(0);
}

void MetadataDownloader::SetRequestTimeout(int seconds)
{
    // Zero or a negative number falls back to the 30 second default. Requests read the value when
    // they are created, so those already sent keep their old time-out.
    iRequestTimeout = seconds > 0 ? seconds : kDefaultRequestTimeout;
}

void MetadataDownloader::SetProductName(const QString& productName)
{
    // The name is read as each metadata answer arrives, not in Start; a change in the middle of a
    // check therefore applies to the packages answered after it.
    iProductName = productName;
}

void MetadataDownloader::SetLocale(const QString& locale)
{
    // This only stores the language, and iLocale never becomes empty. Fetching names again in the
    // new language is the work of UpdateLocale.
    QString stored = locale.isEmpty() ? QString(kDefaultLocale) : locale;
    const int underscore = stored.indexOf('_');
    if (underscore >= 0)
        stored[underscore] = '-';
    iLocale = stored;
}

// --- requests --------------------------------------------------------------------------------

web::DocumentQuery* MetadataDownloader::Request(Batch batch, const QString& baseUrl, const char* path,
                                                const QString& key, const QString& id, Handler handler)
{
    // The query is a child of this object, which is how StopOutstanding finds it. The path brings
    // its own leading slash, so baseUrl is expected without one at its end.
    auto* query = new web::DocumentQuery(QUrl(baseUrl + path), this);
    query->SetRawHeader("Content-type", "application/xml");
    query->SetRawHeader("Accept", "application/xml");
    query->SetQueryItem("id", id);
    query->SetQueryItem("key", key);
    query->SetTimeout(iRequestTimeout);
    // No document we read is larger: a larger answer is refused as it grows, not buffered.
    web::ResponseReader::Limits limits;
    limits.bodyBytes = xml::XmlDocument::kMaxBytes;
    query->SetLimits(limits);
    // The number is fixed when the query is built. The lambda compares this copy with the counter
    // when the answer arrives, and a Start or Cancel in between makes the two differ.
    const quint64 number = CurrentBatch(batch);
    query->setProperty(kBatchProperty, QVariant::fromValue(number));
    query->setProperty(kKindProperty, static_cast<int>(batch));
    // The connection is queued, so a handler runs from the event loop and not inside OnStart.
    // OnGetPackagesFinished relies on this: it sends a metadata request before it has inserted the
    // package's entry and finished counting. The query is released before the batch test, so that
    // outdated answers are cleaned up too.
    connect(
        query, &web::DocumentQuery::QueryFinished, this,
        [this, query, batch, number, handler](web::HttpQuery::Result result) {
            query->deleteLater();
            if (number != CurrentBatch(batch))
                return; // an answer of a check that has been replaced
            (this->*handler)(query, result);
        },
        Qt::QueuedConnection);
    return query;
}

void MetadataDownloader::GetPackages(const QString& packageId)
{
    // Its answer decides how many packages the check has to follow, so nothing is counted in
    // iPending for this request itself.
    Send(Request(Batch::Check, iGatewayUrl, "/package/allrelated", iApiKey, packageId,
                 &MetadataDownloader::OnGetPackagesFinished),
         "MetadataDownloader::GetPackages()", "Sending request to: %1 with package id: %2", packageId);
}

void MetadataDownloader::GetMetadata(const QString& packageId)
{
    Send(Request(Batch::Check, iGatewayUrl, "/package/metadata", iApiKey, packageId,
                 &MetadataDownloader::OnGetMetadataFinished),
         "MetadataDownloader::GetMetadata()", "Sending request to: %1 with id: %2", packageId);
}

void MetadataDownloader::GetDownloadInfo(const QString& packageId)
{
    Send(Request(Batch::Check, iGatewayUrl, "/package/downloadinfo", iApiKey, packageId,
                 &MetadataDownloader::OnGetDownloadInfoFinished),
         "MetadataDownloader::GetDownloadInfo()", "Sending request to: %1 with package id: %2", packageId);
}

void MetadataDownloader::GetLocaleData(const QString& packageId, const QString& locale, bool refresh)
{
    auto* query = Request(Batch::Check, iGatewayUrl, "/package/localedata", iApiKey, packageId,
                          &MetadataDownloader::OnGetLocaleDataFinished);
    // The language travels as a header and not in the URL. The handler reads it back from the
    // query, because iLocale may have changed by the time the answer arrives.
    query->SetRawHeader("Accept-Language", locale.toUtf8());
    query->setProperty(kRefreshProperty, refresh);
    Send(query, "MetadataDownloader::GetLocaleData()", "Sending request to: %1 with id: %2 and locale: %3",
         packageId, locale);
}

void MetadataDownloader::GetAllLatestVersions(const QString& identifier)
{
    // Asks the same path as GetPackages, but with the address and key given to
    // CheckApplicationUpdate and in the version batch, so a new map check does not discard the
    // answer.
    Send(Request(Batch::VersionCheck, iUpdateCheckUrl, "/package/allrelated", iUpdateCheckKey, identifier,
                 &MetadataDownloader::OnGetAllLatestVersionsFinished),
         "MetadataDownloader::GetAllLatestVersions()", "Sending request to: %1 with package id: %2",
         identifier);
}

void MetadataDownloader::GetVersionMetadata(const QString& packageId)
{
    Send(Request(Batch::VersionCheck, iUpdateCheckUrl, "/package/metadata", iUpdateCheckKey, packageId,
                 &MetadataDownloader::OnGetVersionMetadataDataFinished),
         "MetadataDownloader::GetVersionMetadata()", "Sending request to: %1 with id: %2", packageId);
}

quint64 MetadataDownloader::CurrentBatch(Batch batch) const
{
    // Two separate counters let one kind of check be replaced without making the other's answers
    // outdated.
    return batch == Batch::Check ? iCheckBatch : iVersionBatch;
}

// Answers of an earlier batch are ignored when they come; stopping their queries saves the traffic.
void MetadataDownloader::StopOutstanding(Batch batch)
{
    // Callers raise the counter first; before that, the running queries still carry the current
    // number and none would be stopped. If a stopped query still reports a result, the number test
    // in Request drops it.
    const quint64 current = CurrentBatch(batch);
    for (web::DocumentQuery* query :
         findChildren<web::DocumentQuery*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (query->property(kKindProperty).toInt() == static_cast<int>(batch) &&
            query->property(kBatchProperty).toULongLong() != current)
            query->OnStop();
    }
}

// --- the check -------------------------------------------------------------------------------

void MetadataDownloader::Start(const QString& gatewayUrl, const QString& apiKey,
                               const PackageIdentity& installed)
{
    // The counter goes up before the stop and before the new request, so old queries count as
    // outdated and the new one as current. iPending is cleared because dropped answers no longer
    // reach UpdateState to count themselves off.
    ++iCheckBatch;
    StopOutstanding(Batch::Check);
    iPackages.clear();
    iRawMetadata.clear();
    iDatabaseNames.clear();
    iPending = 0;

    iGatewayUrl = gatewayUrl;
    iApiKey = apiKey;
    // Copied because the metadata answers come long after this call: the region filters the
    // packages, and the baseline decides whether an update is mandatory.
    iInstalledBaselineId = installed.baselineId;
    iInstalledRegion = installed.region;
    iInstalledVersion = installed.version;
    GetPackages(installed.packageId);
}

void MetadataDownloader::Cancel()
{
    ++iCheckBatch;
    ++iVersionBatch;
    StopOutstanding(Batch::Check);
    StopOutstanding(Batch::VersionCheck);
    // Dropped answers never count themselves off. A leftover of 2 would take a later name refresh
    // of one package from 3 to 2, and its end would not be signalled.
    iPending = 0;
}

void MetadataDownloader::OnGetPackagesFinished(web::DocumentQuery* query, web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetPackagesFinished");
    const QString id = query->QueryItem("id");
    const quint32 code = query->HttpStatus();
    if (result != web::HttpQuery::QuerySuccess) {
        Logger::LogInformation(
            tag, QString("request for package id: %1 failed with http code: %2").arg(id).arg(code));
        // An HTTP failure and an unreadable body both end the check here. In the second case the
        // code passed on is the status of an answer that did arrive, so it can be a success code.
        emit MetadataFailed(code);
        return;
    }
    const auto related = Read<xml::RelatedPackages>(query->Body());
    if (!related) {
        Logger::LogInformation(tag, QString("failed to parse xml data for package id: %1").arg(id));
        emit MetadataFailed(code);
        return;
    }
    // An empty list is a normal end and not a failure: the table is still empty from Start, and
    // MetadataDownloaded is emitted directly, without UpdateLocaleComplete.
    if (related->packageIds.empty()) {
        Logger::LogInformation(tag, QString("no maps available for package id: %1").arg(id));
        emit MetadataDownloaded();
        return;
    }
    // Starts from the full list and is lowered for each id that gets no request. With three ids,
    // one empty and one equal to kSkippedPackage, it goes from 3 to 1, matching the one metadata
    // request sent.
    iPending = static_cast<qint32>(related->packageIds.size());
    for (const std::string& text : related->packageIds) {
        const QString packageId = Text(text);
        if (packageId.isEmpty()) {
            --iPending;
            Logger::LogInformation(tag, QString("found empty package for package id: %1").arg(id));
        } else if (packageId == kSkippedPackage) {
            Logger::LogInformation(tag, QString("skipping the newest package id: %1").arg(packageId));
            --iPending;
        } else {
            Logger::LogInformation(tag, QString("got the newest package id: %1").arg(packageId));
            GetMetadata(packageId);
            // A bare entry marks the package as still in the running. Later handlers look for it
            // to learn whether another answer has already removed the package.
            MapInfo entry(MapInfo::MapAvailable, 0);
            entry.packageId = packageId;
            iPackages.insert(packageId, entry);
        }
    }
    // The list had ids but none was usable. No request is under way that could reach UpdateState,
    // so the end must be signalled here.
    if (iPending == 0)
        emit MetadataFailed(code);
}

void MetadataDownloader::OnGetMetadataFinished(web::DocumentQuery* query, web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetMetadataFinished");
    const QString id = query->QueryItem("id");
    if (result != web::HttpQuery::QuerySuccess) {
        DropPackage(tag, QString("request for package id: %1 failed").arg(id), id);
        return;
    }
    const QByteArray body = query->Body();
    const auto metadata = Read<xml::CptMetadata>(body);
    if (!metadata) {
        DropPackage(tag, QString("failed to parse xml data for package id: %1").arg(id), id);
        return;
    }
    // The entry can be gone when the list named an id twice and the other answer removed it. The
    // request must still be counted off, or the check would never finish.
    if (!iPackages.contains(id)) {
        UpdateState();
        return;
    }
    Logger::LogInformation(tag, QString("request for package id: %1 succeeded").arg(id));
    PackageIdentity identity;
    identity.productName = iProductName;
    identity.Assign(*metadata);

    // Only packages of the installed region go on. The table stays keyed by the requested id,
    // while the entry takes the identifier found in the metadata.
    if (identity.region == iInstalledRegion) {
        MapInfo& entry = iPackages[id];
        entry.packageId = identity.packageId;
        entry.region = identity.region;
        entry.baselineId = identity.baselineId;
        entry.version = identity.version;
        entry.releaseCycle = identity.releaseCycle;
        entry.sizeInBytes = identity.sizeInBytes;
        // A baseline other than the installed one makes the package mandatory: installed "A"
        // against offered "B" gives true, "A" against "A" gives false.
        entry.mandatory = identity.baselineId != iInstalledBaselineId;
        iDatabaseNames.insert(id, identity.databaseName);
        // The bytes are kept as received, since SaveMetadata later writes them out unchanged.
        iRawMetadata.insert(id, body);
        // Two follow-up requests are added before this one is counted off below. For a single
        // package the count goes 1, 3, 2; the two answers then take it to 1 and 0. Without the
        // addition UpdateState would end the check before address and name were known.
        iPending += 2;
        GetDownloadInfo(id);
        GetLocaleData(id, iLocale);
    } else {
        Logger::LogInformation(
            tag, QString("skipping package id: %1, its region id: %2 differs from current one: %3")
                     .arg(id, identity.region, iInstalledRegion));
        Remove(id);
    }
    UpdateState();
}

void MetadataDownloader::OnGetDownloadInfoFinished(web::DocumentQuery* query, web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetDownloadInfoFinished");
    const QString id = query->QueryItem("id");
    if (result != web::HttpQuery::QuerySuccess) {
        DropPackage(tag, QString("request for package id: %1 failed").arg(id), id);
        return;
    }
    const auto info = Read<xml::DownloadInfo>(query->Body());
    if (!info) {
        DropPackage(tag, QString("failed to parse xml data for package id: %1").arg(id), id);
        return;
    }
    // Download information and name are requested together and may arrive in either order. If the
    // name request has already removed the package, this answer is only counted.
    if (!iPackages.contains(id)) {
        UpdateState();
        return;
    }
    // A package stays only with a non-empty address and a checksum of type "MD5"; the comparison
    // is exact, so "md5" is refused. The checksum is stored as the text received, without
    // decoding.
    if (info->archive && !info->archive->url.empty() && info->archive->checksumType == "MD5") {
        Logger::LogInformation(tag, QString("request for package id: %1 succeeded").arg(id));
        MapInfo& entry = iPackages[id];
        entry.url = Text(info->archive->url);
        entry.checksum = QByteArray::fromStdString(info->archive->checksum);
    } else {
        Logger::LogInformation(tag, QString("invalid xml data for package id: %1").arg(id));
        Remove(id);
    }
    UpdateState();
}

void MetadataDownloader::OnGetLocaleDataFinished(web::DocumentQuery* query, web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetLocaleDataFinished");
    const QString id = query->QueryItem("id");
    // Tested first because iPackages[id] below would create a new entry for a package that has
    // been removed.
    if (!iPackages.contains(id)) {
        UpdateState();
        return;
    }
    // A name refresh that fails keeps the package and its name: it says nothing about the package.
    const bool refresh = query->property(kRefreshProperty).toBool();
    if (result != web::HttpQuery::QuerySuccess) {
        const quint32 code = query->HttpStatus();
        const QString asked = QString::fromUtf8(query->RawHeader("Accept-Language"));
        Logger::LogInformation(tag, QString("request for package id: %1 failed").arg(id));
        // 406 and 400 are taken as "no such language". A request for "fr-FR" is repeated in
        // "en-GB"; if that is refused as well, the package id serves as the name. Any other
        // failure removes the package, unless this is a refresh.
        if ((code == 406 || code == 400) && asked == kDefaultLocale) {
            Logger::LogInformation(tag, QString("no language found, using package id: %1").arg(id));
            iPackages[id].name = id;
            UpdateState();
        } else if (code == 406 || code == 400) {
            Logger::LogInformation(tag,
                                   QString("language %1 for package id: %2 was not found").arg(asked, id));
            // UpdateState is left out on this path because the repeated request takes over the
            // place in iPending; counting here too would end the batch one answer early.
            GetLocaleData(id, kDefaultLocale, refresh); // finishes this request in its place
        } else {
            Logger::LogInformation(
                tag, QString("unexpected response code: %1, for package id: %2").arg(code).arg(id));
            if (!refresh)
                Remove(id);
            UpdateState();
        }
        return;
    }
    const auto locale = Read<xml::LocaleData>(query->Body());
    if (locale) {
        Logger::LogInformation(tag, QString("request for package id: %1 succeeded").arg(id));
        iPackages[id].name = locale->name;
    } else {
        Logger::LogInformation(tag, QString("failed to parse xml data for package id: %1").arg(id));
        if (!refresh)
            Remove(id);
    }
    UpdateState();
}

void MetadataDownloader::Remove(const QString& packageId)
{
    // The three tables share the requested id as key and are cleared together, so no metadata or
    // database name outlives its package. An id missing from one of them is no problem, as
    // removing it does nothing.
    iPackages.remove(packageId);
    iRawMetadata.remove(packageId);
    iDatabaseNames.remove(packageId);
}

// A package request that ended badly: the package goes, the batch goes on.
void MetadataDownloader::DropPackage(const QString& tag, const QString& line, const QString& packageId)
{
    Logger::LogInformation(tag, line);
    Remove(packageId);
    UpdateState();
}

void MetadataDownloader::UpdateState()
{
    // Compares the old value and then lowers it, so it must run exactly once for each request
    // counted in iPending. Only the step from 1 to 0 goes on to finish the batch.
    if (iPending-- != 1)
        return;
    Logger::LogInformation("MetadataDownloader::UpdateState()", "metadata downloaded successfully");
    const QString newest = NewestPackage::Of(iPackages);
    // keys() returns a separate list, which lets Remove change the table inside the loop. When
    // every package has been dropped, the loop does nothing and the batch still ends with the
    // usual signals and an empty table.
    for (const QString& id : iPackages.keys()) {
        if (id != newest)
            Remove(id);
    }
    emit UpdateLocaleComplete();
    emit MetadataDownloaded();
}

void MetadataDownloader::UpdateLocale(const QString& locale)
{
    Logger::LogInformation("MetadataDownloader::UpdateLocale()",
                           QString("changing locale to: %1").arg(locale));
    // The language is stored first because the requests below read iLocale. With an empty table
    // nothing is sent and no signal follows.
    SetLocale(locale);
    for (const QString& id : iPackages.keys()) {
        // Adds to the running count instead of setting it. A refresh during a check thus joins
        // that check, and the signals come once both are done.
        ++iPending;
        GetLocaleData(id, iLocale, true);
    }
}

QString MetadataDownloader::GetDatabaseName(const QString& packageId) const
{
    const auto it = iDatabaseNames.constFind(packageId);
    if (it == iDatabaseNames.cend()) {
        Logger::LogInformation("MetadataDownloader::GetDatabaseName",
                               QString("Database with package id: %1 is not exists").arg(packageId));
        return {};
    }
    return it.value();
}

bool MetadataDownloader::SaveMetadata(const QString& packageId, const QString& path) const
{
    return SaveMetadata(packageId, RawMetadata(packageId), path);
}

std::optional<QByteArray> MetadataDownloader::RawMetadata(const QString& packageId) const
{
    const auto it = iRawMetadata.constFind(packageId);
    // An absent package gives nullopt, which keeps it apart from one with an empty body. The
    // caller gets its own value, which stays valid when a later Start clears the table.
    return it == iRawMetadata.cend() ? std::nullopt : std::optional<QByteArray>(it.value());
}

bool MetadataDownloader::SaveMetadata(const QString& packageId, const std::optional<QByteArray>& raw,
                                      const QString& path)
{
    const char* tag = "MetadataDownloader::SaveMetadata";
    // Without metadata nothing is written, so a file already at the path is left as it is.
    if (!raw) {
        Logger::LogInformation(tag, QString("Unable to save metadata with package id: %1").arg(packageId));
        return false;
    }
    try {
        // Publishing reports failure by an exception; it is turned into a log line and false here,
        // so callers have only the return value to check.
        Platform::PublishFile(path.toStdString(), raw->toStdString());
    } catch (const std::exception& error) {
        Logger::LogInformation(
            tag, QString("Unable to create a file: %1 (%2)").arg(path, QString::fromUtf8(error.what())));
        return false;
    }
    Logger::LogInformation(tag, QString("File: %1 has been written successfully.").arg(path));
    return true;
}

// --- the application version check -----------------------------------------------------------

void MetadataDownloader::CheckApplicationUpdate(const QString& url, const QString& key,
                                                const QString& identifier, const QString& currentVersion)
{
    // As in Start, the counter is raised before the stop so that the previous version check counts
    // as outdated. A running map check is not affected.
    ++iVersionBatch;
    StopOutstanding(Batch::VersionCheck);
    iUpdateCheckUrl = url;
    iUpdateCheckKey = key;
    iCurrentVersion = currentVersion;
    // For current version "0.0.0" the service is asked about 1.0.0 instead, so "APP-0.0.0" is sent
    // as "APP-1.0.0". iCurrentVersion keeps "0.0.0" for the later comparison.
    QString asked = identifier;
    if (currentVersion == "0.0.0")
        asked.replace("0.0.0", "1.0.0");
    GetAllLatestVersions(asked);
}

void MetadataDownloader::OnGetAllLatestVersionsFinished(web::DocumentQuery* query,
                                                        web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetAllLatestVersionsFinished");
    const QString identifier = query->QueryItem("id");
    if (result != web::HttpQuery::QuerySuccess) {
        Logger::LogInformation(tag, QString("request for package id: %1 failed with http code: %2")
                                        .arg(identifier)
                                        .arg(query->HttpStatus()));
        // A version check that fails or finds nothing newer ends with no signal at all; callers
        // cannot wait for OnUpdateCheckFinished as a sign of completion.
        return;
    }
    const auto related = Read<xml::RelatedPackages>(query->Body());
    if (!related) {
        Logger::LogInformation(tag, QString("failed to parse xml data for package id: %1").arg(identifier));
        return;
    }
    if (related->packageIds.empty()) {
        Logger::LogInformation(tag, QString("no updates available for identifier : %1").arg(identifier));
        return;
    }
    // Versions are compared number by number; one that does not read is never newer.
    std::optional<VersionNumber> best = VersionNumber::Parse("0.0.0");
    // Stays empty unless some id has a version above 0.0.0, which is how the end of the method
    // knows that there is a candidate.
    QString bestId;
    for (const std::string& text : related->packageIds) {
        const QString id = Text(text);
        if (id.isEmpty()) {
            Logger::LogInformation(tag, QString("found empty package for identifier : %1").arg(identifier));
            continue;
        }
        // The version is the text after the last dash: "APP-X-2.10.0" gives "2.10.0". An id
        // without a dash is taken whole.
        const QString piece = id.split('-').last();
        const auto version = VersionNumber::Parse(piece);
        if (!version) {
            Logger::LogInformation(
                tag, QString("version %1 of package id: %2 is not a version number").arg(piece, id));
        } else if (*best < *version) {
            // The comparison is strict, so of two ids with equal versions the first listed wins.
            // Between 2.9.0 and 2.10.0 the second wins, because 10 is greater than 9.
            best = version;
            bestId = id;
        }
    }
    const auto current = VersionNumber::Parse(iCurrentVersion);
    if (!current) {
        Logger::LogInformation(tag,
                               QString("current version %1 is not a version number").arg(iCurrentVersion));
        return;
    }
    // Metadata is requested only for a version strictly above the current one; with the same
    // version installed the check ends quietly.
    if (!bestId.isEmpty() && *current < *best)
        GetVersionMetadata(bestId);
}

void MetadataDownloader::OnGetVersionMetadataDataFinished(web::DocumentQuery* query,
                                                          web::HttpQuery::Result result)
{
    const QString tag = Tag("OnGetVersionMetadataDataFinished");
    const QString id = query->QueryItem("id");
    if (result != web::HttpQuery::QuerySuccess) {
        Logger::LogInformation(tag, QString("request for updateversion : %1 failed").arg(id));
        return;
    }
    const auto application = Read<xml::CptMetadata::VersionMetadata::ContentUpdateApplication>(query->Body());
    if (!application) {
        Logger::LogInformation(tag, QString("failed to parse xml data for package id: %1").arg(id));
        return;
    }
    Logger::LogInformation(tag, QString("request for package id: %1 succeeded").arg(id));
    // The values are stored before the signal so that a slot can read the latest version and the
    // mandatory state at once. A failed check returns earlier and leaves the values of the last
    // successful one in place.
    iInstallationType = Text(application->installation);
    iLatestVersion = Text(application->version);
    iPlatform = Text(application->platform);
    iApplicationIdentifier = Text(application->identifier);
    emit OnUpdateCheckFinished();
}

} // namespace NWholechart
