#pragma once

#include "model/PackageIdentity.h"
#include "web/DocumentQuery.h"

#include <Wholechart/MapInfo.h>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace NWholechart {

// The client of the full-map service. A check (Start) asks for the packages related to the
// installed map, reads each one's metadata, keeps those of the installed region, completes them
// with download information and a name in the user's language ("en-GB" when the service has none
// in it), and in the end keeps only the newest; the manager then takes over the package table.
// It also refreshes the names when the language changes, saves a package's metadata beside a
// downloaded map, and looks for a newer version of the application.
//
// Lives in the manager's thread (a child of the manager); every member is touched there only, and
// the answers of its queries arrive there. Each request is a web::DocumentQuery: it gives up after
// the request time-out of silence, after a few time-outs in all, and at an answer whose head or
// body is larger than any we read, so no answer holds the manager's thread. A check or version
// check started anew forgets the answers still outstanding from the one before.
class MetadataDownloader : public QObject
{
    Q_OBJECT

public:
    // The package that the service lists for every map but that is never offered.
    static constexpr const char* kSkippedPackage = "CP-VL-VLC2.VLP2.V-MAP.NAM.NDS-7.0.0";
    static constexpr const char* kDefaultLocale = "en-GB";
    static constexpr int kDefaultRequestTimeout = 30; // seconds

    explicit MetadataDownloader(QObject* parent = nullptr);

    void SetRequestTimeout(int seconds);
    void SetProductName(const QString& productName);
    // Stores the language for the next requests ("en_GB" is sent as "en-GB"; empty: "en-GB").
    void SetLocale(const QString& locale);

    // Forgets the previous packages and starts a check for the installed map.
    void Start(const QString& gatewayUrl, const QString& apiKey, const PackageIdentity& installed);
    // Forgets the answers still outstanding of a check and of a version check (the stick is
    // gone); the package table stays.
    void Cancel();
    // Stores the language and fetches every package's name again in it; a package whose name
    // cannot be had keeps the one it has.
    void UpdateLocale(const QString& locale);

    MapInfoMap GetMaps() const { return iPackages; }
    // Empty (and a log line) for a package the client does not hold.
    QString GetDatabaseName(const QString& packageId) const;
    // Writes the package's metadata, exactly as received, to the file (through a temporary).
    bool SaveMetadata(const QString& packageId, const QString& path) const;
    // The same for metadata taken earlier with RawMetadata (a later check may have replaced ours).
    static bool SaveMetadata(const QString& packageId, const std::optional<QByteArray>& raw,
                             const QString& path);
    std::optional<QByteArray> RawMetadata(const QString& packageId) const;

    void CheckApplicationUpdate(const QString& url, const QString& key, const QString& identifier,
                                const QString& currentVersion);
    QString GetLatestApplicationVersion() const { return iLatestVersion; }
    bool IsApplicationUpdateMandatory() const { return iInstallationType == "Mandatory"; }

signals:
    // The check (or a name refresh) has finished all its requests.
    void MetadataDownloaded();
    // Emitted just before MetadataDownloaded.
    void UpdateLocaleComplete();
    // The related-package request failed; 0 when no HTTP answer arrived.
    void MetadataFailed(quint32 httpCode);
    // A newer application version was found and its metadata read.
    void OnUpdateCheckFinished();

private:
    using Handler = void (MetadataDownloader::*)(web::DocumentQuery*, web::HttpQuery::Result);
    enum class Batch
    {
        Check,
        VersionCheck,
    };

    web::DocumentQuery* Request(Batch batch, const QString& baseUrl, const char* path, const QString& key,
                                const QString& id, Handler handler);
    void GetPackages(const QString& packageId);
    void GetMetadata(const QString& packageId);
    void GetDownloadInfo(const QString& packageId);
    // refresh: asked again for a language change, not for a check.
    void GetLocaleData(const QString& packageId, const QString& locale, bool refresh = false);
    void GetAllLatestVersions(const QString& identifier);
    void GetVersionMetadata(const QString& packageId);

    void OnGetPackagesFinished(web::DocumentQuery* query, web::HttpQuery::Result result);
    void OnGetMetadataFinished(web::DocumentQuery* query, web::HttpQuery::Result result);
    void OnGetDownloadInfoFinished(web::DocumentQuery* query, web::HttpQuery::Result result);
    void OnGetLocaleDataFinished(web::DocumentQuery* query, web::HttpQuery::Result result);
    void OnGetVersionMetadataDataFinished(web::DocumentQuery* query, web::HttpQuery::Result result);
    void OnGetAllLatestVersionsFinished(web::DocumentQuery* query, web::HttpQuery::Result result);

    quint64 CurrentBatch(Batch batch) const;
    void StopOutstanding(Batch batch);
    void Remove(const QString& packageId);
    void DropPackage(const QString& tag, const QString& line, const QString& packageId);
    void UpdateState();

    int iRequestTimeout = kDefaultRequestTimeout;
    quint64 iCheckBatch = 0;
    quint64 iVersionBatch = 0;

    MapInfoMap iPackages;
    QMap<QString, QByteArray> iRawMetadata;
    QMap<QString, QString> iDatabaseNames;
    QString iLocale = kDefaultLocale;
    QString iGatewayUrl;
    QString iApiKey;
    QString iInstalledBaselineId;
    QString iInstalledRegion;
    QString iInstalledVersion;
    qint32 iPending = 0;
    QString iProductName;

    QString iUpdateCheckUrl;
    QString iUpdateCheckKey;
    QString iCurrentVersion;
    QString iInstallationType;
    QString iLatestVersion;
    QString iPlatform;
    QString iApplicationIdentifier;
};

} // namespace NWholechart
