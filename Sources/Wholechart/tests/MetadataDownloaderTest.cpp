// The full-map service client against the local full-map service.
#include "service/MetadataDownloader.h"

#include "CaseName.h"
#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "TempDir.h"
#include "TimeScale.h"

#include <Logger/LogCapture.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

using NWholechart::MapInfo;
using NWholechart::MetadataDownloader;
using NWholechart::PackageIdentity;
using TestSupport::FullMapDocuments;
using TestSupport::FullMapService;

namespace {

// Tests store the related list under this id, and installed() reports it by default. The two must
// match, or the service has no list for the id the client asks about.
constexpr const char* kInstalled = "CP-VL-ZEPH.NAM.NDS-1.0.0";
// Generous, times GEODRIFT_TEST_TIME_SCALE: a deadline costs nothing when the event comes.
const int kWaitMs = TestSupport::scaledMs(30000);

// Changes the first item of the package's group and leaves the rest at the defaults of
// FullMapDocuments::Package, so packages made here differ in id, region and release cycle alone.
// The size is text in the document; a test expects it back as the number 1000.
FullMapDocuments::Package packageOf(const std::string& id, const std::string& region,
                                    const std::string& releaseCycle)
{
    FullMapDocuments::Package package;
    package.identifier = id;
    package.unpackedSize = "1000";
    package.group.items[0].region = region;
    package.group.items[0].releaseCycle = releaseCycle;
    return package;
}

// GoogleTest builds a new fixture for each test, so the service, the client and the counters start
// fresh. The client's signals do nothing but count or record; tests wait on those counts while the
// event loop runs.
class MetadataDownloaderTest : public testing::Test
{
protected:
    MetadataDownloaderTest()
    {
        // A proxy set in the environment must have no say in requests to the local service. The
        // variable stays unset for the rest of the process.
        qunsetenv("https_proxy");
        // One second keeps the test of a silent service short. The hostile cases set their own
        // value before they start a check.
        iClient.SetRequestTimeout(1);
        iClient.SetProductName("ZEPH");
        QObject::connect(&iClient, &MetadataDownloader::MetadataDownloaded, [this] { ++downloaded; });
        QObject::connect(&iClient, &MetadataDownloader::UpdateLocaleComplete, [this] { ++localeCompleted; });
        QObject::connect(&iClient, &MetadataDownloader::MetadataFailed,
                         [this](quint32 code) { failures.push_back(code); });
        QObject::connect(&iClient, &MetadataDownloader::OnUpdateCheckFinished, [this] { ++updateChecks; });
    }

    // Offers a package of the installed map's service with an archive URL, a checksum and an
    // en-GB name.
    void offer(const FullMapDocuments::Package& package, const std::string& checksumType = "MD5")
    {
        // The three answers follow the steps of a check: metadata gives region and release,
        // download information gives URL and checksum, locale data gives the name. The 32 letters
        // have the length of an MD5 in hex; a test passes another checksumType to have the package
        // dropped.
        iService.metadata(package.identifier, FullMapDocuments::ContentMetadata(package));
        iService.downloadInfo(package.identifier, FullMapDocuments::DownloadInfo(
                                                      iService.baseUrl() + "/maps/" + package.identifier,
                                                      std::string(32, 'a'), checksumType));
        iService.localeData(
            package.identifier, "en-GB",
            FullMapDocuments::LocaleData("Name of " + package.identifier, std::nullopt, std::nullopt));
    }

    // The region decides which packages are kept, and the baseline whether one is mandatory. The
    // version is no lower limit: with 2020.03 installed, a package of 2020.01 is still kept in the
    // tests below.
    PackageIdentity installed(const QString& id = kInstalled) const
    {
        PackageIdentity identity;
        identity.packageId = id;
        identity.region = "NAM";
        identity.baselineId = "LINE-2019";
        identity.version = "2020.03";
        return identity;
    }

    // True means that the check has ended, not that it succeeded: a failure counts as an end too.
    // Callers therefore look at downloaded, failures or the maps afterwards.
    bool check(const PackageIdentity& identity)
    {
        // Taken before Start, so that a second check in one test waits for its own end. After one
        // success the sum is 1, and the wait goes on until it is 2.
        const int before = downloaded + static_cast<int>(failures.size());
        iClient.Start(QString::fromStdString(iService.baseUrl()), FullMapService::kKey, identity);
        return QTest::qWaitFor([&] { return downloaded + static_cast<int>(failures.size()) > before; },
                               kWaitMs);
    }

    // Picks the server's log lines for one resource, in the order logged. The question mark ends
    // the resource name, so a longer name that begins the same way does not match.
    std::vector<std::string> requests(const std::string& resource) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : iService.server().requestLines()) {
            if (line.find("/package/" + resource + "?") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Mutable because requests() is const and still needs the server. Declared before iClient, so
    // it is destroyed after it and the client never outlives its service.
    mutable FullMapService iService;
    MetadataDownloader iClient;
    int downloaded = 0;
    int localeCompleted = 0;
    int updateChecks = 0;
    // The codes of MetadataFailed in order of arrival. A time-out gives 0, an answer stopped for
    // its size something other than 0.
    std::vector<quint32> failures;
};

TEST_F(MetadataDownloaderTest, KeepsTheNewestPackageOfTheInstalledRegion)
{
    iService.related(kInstalled, {"CP-OLD", "CP-NEW", "CP-ELSEWHERE"});
    offer(packageOf("CP-OLD", "NAM", "2019.06"));
    offer(packageOf("CP-NEW", "NAM", "2020.03"));
    // The newest release of the three, but in region EUR while the installed map is in NAM. Were
    // the region ignored, this one would win over CP-NEW.
    offer(packageOf("CP-ELSEWHERE", "EUR", "2022.01"));
    ASSERT_TRUE(check(installed()));
    EXPECT_EQ(downloaded, 1);
    EXPECT_EQ(localeCompleted, 1);
    EXPECT_TRUE(failures.empty());

    const auto maps = iClient.GetMaps();
    ASSERT_EQ(maps.keys(), QStringList{"CP-NEW"});
    const MapInfo& map = maps.first();
    EXPECT_EQ(map.name, "Name of CP-NEW");
    EXPECT_EQ(map.region, "NAM");
    EXPECT_EQ(map.version, "2020.03");
    EXPECT_EQ(map.sizeInBytes, 1000);
    EXPECT_EQ(map.url.toStdString(), iService.baseUrl() + "/maps/CP-NEW");
    EXPECT_EQ(map.checksum, QByteArray(32, 'a'));
    EXPECT_EQ(map.state, MapInfo::MapAvailable);
    EXPECT_FALSE(map.mandatory); // the same baseline as the installed map
    EXPECT_EQ(iClient.GetDatabaseName("CP-NEW"), "ZEPH_ZEPH_VELTOR_2020.03_2.4.6_NAM");
    EXPECT_TRUE(iClient.GetDatabaseName("CP-OLD").isEmpty());

    // The log shows the key masked, so the expected line holds asterisks in place of kKey.
    EXPECT_EQ(requests("allrelated"),
              std::vector<std::string>{"GET /package/allrelated?id=CP-VL-ZEPH.NAM.NDS-1.0.0&key=*** - 200"});
    // Region and release cycle stand in the metadata, so it is fetched for all three related
    // packages before one can be ruled out.
    EXPECT_EQ(requests("metadata").size(), 3u);
    // The package of another region is never completed.
    for (const std::string resource : {"downloadinfo", "localedata"}) {
        const auto lines = requests(resource);
        // Two, not one: CP-OLD is completed like CP-NEW, although only the newer of them stays in
        // the maps.
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("ELSEWHERE") != std::string::npos;
        }));
    }

    TestSupport::TempDir dir;
    // The saved file must equal the served document exactly. For a package that was not kept,
    // saving returns false and leaves no file behind.
    ASSERT_TRUE(iClient.SaveMetadata("CP-NEW", QString::fromStdString(dir.file("new.meta.xml"))));
    EXPECT_EQ(TestSupport::readFile(dir.file("new.meta.xml")),
              FullMapDocuments::ContentMetadata(packageOf("CP-NEW", "NAM", "2020.03")));
    EXPECT_FALSE(iClient.SaveMetadata("CP-OLD", QString::fromStdString(dir.file("old.meta.xml"))));
    EXPECT_FALSE(TestSupport::exists(dir.file("old.meta.xml")));
}

struct LocaleCase
{
    const char* name;
    const char* locale;
    const char* faults; // for "/package/localedata", or empty
    bool germanName;    // the service has a de-DE name
    const char* expectedName;
    std::vector<const char*> asked; // languages asked, in order
};

class Locales : public MetadataDownloaderTest, public testing::WithParamInterface<LocaleCase>
{};

// The name shown and the languages asked are both checked, since a right name alone would not
// reveal a needless or missing request.
TEST_P(Locales, FallBackToEnGBAndThenToTheId)
{
    const LocaleCase& c = GetParam();
    iService.related(kInstalled, {"CP-NEW"});
    offer(packageOf("CP-NEW", "NAM", "2020.03"));
    if (c.germanName)
        iService.localeData("CP-NEW", "de-DE",
                            FullMapDocuments::LocaleData("Nordamerika", std::nullopt, std::nullopt));
    if (*c.faults)
        iService.server().control(c.faults);
    // Must exist before the check starts, or the messages about its requests are not recorded.
    LogCapture capture;
    iClient.SetLocale(c.locale);
    ASSERT_TRUE(check(installed()));
    ASSERT_EQ(iClient.GetMaps().size(), 1);
    EXPECT_EQ(iClient.GetMaps().first().name, c.expectedName);
    std::vector<std::string> asked;
    for (const auto& entry : capture.entries()) {
        // What follows this prefix in a log entry is the language asked, such as de-DE for the
        // locale de_DE. The text has to match the client's message word for word; if that changes,
        // the list stays empty and the test fails.
        const QString prefix = "Sending request to: " + QString::fromStdString(iService.baseUrl()) +
                               "/package/localedata with id: CP-NEW and locale: ";
        if (entry.text.startsWith(prefix))
            asked.push_back(entry.text.mid(prefix.size()).toStdString());
    }
    EXPECT_EQ(asked, std::vector<std::string>(c.asked.begin(), c.asked.end()));
}

// With status 400 the German name exists, but the fault covers the whole resource, so both
// languages are refused and the id serves as name. When en-GB is itself the user's language, it is
// asked once and not again as fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, Locales,
    testing::Values(
        LocaleCase{"the user's language", "de_DE", "", true, "Nordamerika", {"de-DE"}},
        LocaleCase{"unknown language falls back", "de_DE", "", false, "Name of CP-NEW", {"de-DE", "en-GB"}},
        LocaleCase{"en-GB refused too",
                   "de_DE",
                   R"({"only_path": "/package/localedata", "status": 400})",
                   true,
                   "CP-NEW",
                   {"de-DE", "en-GB"}},
        LocaleCase{"en-GB refused at once",
                   "en_GB",
                   R"({"only_path": "/package/localedata", "status": 406})",
                   false,
                   "CP-NEW",
                   {"en-GB"}},
        LocaleCase{"a locale without underscore", "fr", "", false, "Name of CP-NEW", {"fr", "en-GB"}}),
    TestSupport::CaseName());

// Status 500, unlike the 400 and 406 above, leads to no fallback to the id. The check itself still
// ends as a success, with no maps.
TEST_F(MetadataDownloaderTest, ANameThatFailsOtherwiseDropsThePackage)
{
    iService.related(kInstalled, {"CP-NEW"});
    offer(packageOf("CP-NEW", "NAM", "2020.03"));
    iService.server().control(R"({"only_path": "/package/localedata", "status": 500})");
    ASSERT_TRUE(check(installed()));
    EXPECT_EQ(downloaded, 1);
    EXPECT_TRUE(iClient.GetMaps().isEmpty());
}

// The checksum type is compared with its case: "md5" does not count as "MD5". CP-LOWER is the
// newer release, 2021.01 against 2020.01, so it would be the one kept if its download information
// were accepted.
TEST_F(MetadataDownloaderTest, DownloadInformationWithoutAnMD5DropsThePackage)
{
    iService.related(kInstalled, {"CP-LOWER", "CP-GOOD"});
    offer(packageOf("CP-LOWER", "NAM", "2021.01"), "md5");
    offer(packageOf("CP-GOOD", "NAM", "2020.01"));
    ASSERT_TRUE(check(installed()));
    EXPECT_EQ(iClient.GetMaps().keys(), QStringList{"CP-GOOD"});
}

// The first check's package is the newer one, 2022.01 against 2020.01, so a late answer that
// slipped through would show up in the maps.
TEST_F(MetadataDownloaderTest, ALaterCheckIgnoresTheAnswersOfAnEarlierOne)
{
    iService.related(kInstalled, {"CP-FIRST"});
    offer(packageOf("CP-FIRST", "NAM", "2022.01"));
    iService.related("CP-OTHER-INSTALLED", {"CP-SECOND"});
    offer(packageOf("CP-SECOND", "NAM", "2020.01"));
    iService.server().control(R"({"only_path": "/package/metadata", "stall": 0.5, "times": 1})");
    // Started directly, because check() would wait for this check to end, and the second has to
    // begin while it is still under way.
    iClient.Start(QString::fromStdString(iService.baseUrl()), FullMapService::kKey, installed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("metadata").size() == 1; }, kWaitMs));
    ASSERT_TRUE(check(installed("CP-OTHER-INSTALLED")));
    QTest::qWait(TestSupport::scaledMs(1500)); // the first check's answers have come by now
    // One in total: the overtaken check reports no end of its own.
    EXPECT_EQ(downloaded, 1);
    EXPECT_EQ(iClient.GetMaps().keys(), QStringList{"CP-SECOND"});
}

TEST_F(MetadataDownloaderTest, AnAnswerLargerThanAnyDocumentIsStoppedEarly)
{
    // 32u << 20 is 33,554,432 bytes, or 512 pieces of 64 KiB; at 25 ms each they make the 12.8 s
    // named below. The growing size gives each entry an id of its own.
    std::string huge = "<list>";
    while (huge.size() < 32u << 20)
        huge += "<packageId>CP-" + std::to_string(huge.size()) + "</packageId>";
    TestSupport::writeFile(iService.root() + "/allrelated/" + kInstalled + ".xml", huge + "</list>");
    // The server sends at most 64 KiB every 25 ms: the whole answer takes at least 12.8 s, while the
    // first 4 MiB come in about 1.6 s; read whole, it would lead to metadata requests.
    iService.server().control(R"({"only_path": "/package/allrelated", "pace": 65536, "pace_delay": 0.025})");
    ASSERT_TRUE(check(installed()));
    ASSERT_EQ(failures.size(), 1u);
    // A time-out would report 0, so another code shows that the size ended the check and not the
    // clock.
    EXPECT_NE(failures[0], 0u);
    EXPECT_TRUE(requests("metadata").empty());
}

TEST_F(MetadataDownloaderTest, ASilentServiceFailsTheCheckAfterTheTimeout)
{
    iService.server().control(R"({"hold": true})"); // never answers
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(check(installed()));
    // Tighter than the 30 s that check() allows: the end has to come from the client's time-out of
    // one second, with room for a slow machine.
    EXPECT_LT(timer.elapsed(), TestSupport::scaledMs(10000));
    EXPECT_EQ(failures, std::vector<quint32>{0});
}

struct HostileCase
{
    const char* name;
    const char* faults;
    int requestTimeout; // seconds
    int withinMs;       // the check has failed by then (times GEODRIFT_TEST_TIME_SCALE)
};

class HostileServices : public MetadataDownloaderTest, public testing::WithParamInterface<HostileCase>
{};

// No answer holds the manager's thread: a head flood fails at once, whatever the time-out, and a
// trickle that is never silent for a whole time-out fails at the deadline.
TEST_P(HostileServices, FailTheCheckInBoundedTime)
{
    const HostileCase& c = GetParam();
    iService.related(kInstalled, {"CP-NEW"});
    // Replaces the fixture's one second and has to come before Start. With 3600 s the time-out
    // cannot be what ends the check within the limit.
    iClient.SetRequestTimeout(c.requestTimeout);
    iService.server().control(c.faults);
    QElapsedTimer timer;
    timer.start();
    // Not check(), which would also accept a success and wait its own 30 s; here only a failure
    // within the case's limit counts.
    iClient.Start(QString::fromStdString(iService.baseUrl()), FullMapService::kKey, installed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, TestSupport::scaledMs(c.withinMs)))
        << timer.elapsed() << " ms";
    EXPECT_EQ(downloaded, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileServices,
    // Bounds with room for a busy machine, far from what the answer would take otherwise: an hour's
    // time-out, a trickle of some 25 s (a failure, not the whole answer, is waited for).
    testing::Values(HostileCase{"a hundred thousand header lines", R"({"header_lines": 100000})", 3600,
                                30000},
                    HostileCase{"a header of a megabyte",
                                R"({"header_lines": 1, "header_line_bytes": 1000000})", 3600, 30000},
                    HostileCase{"a byte every 300 ms", R"({"pace": 1, "pace_delay": 0.3})", 1, 15000}),
    TestSupport::CaseName());

// The first check, with no locale set by the test, brings localeCompleted to 1. The language
// change reports both signals once more, so MetadataDownloaded must have arrived by the time the
// second UpdateLocaleComplete is seen.
TEST_F(MetadataDownloaderTest, ALanguageChangeFetchesEveryNameAgain)
{
    iService.related(kInstalled, {"CP-NEW"});
    offer(packageOf("CP-NEW", "NAM", "2020.03"));
    iService.localeData("CP-NEW", "de-DE",
                        FullMapDocuments::LocaleData("Nordamerika", std::nullopt, std::nullopt));
    ASSERT_TRUE(check(installed()));
    iClient.UpdateLocale("de_DE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return localeCompleted == 2; }, kWaitMs));
    EXPECT_EQ(downloaded, 2);
    EXPECT_EQ(iClient.GetMaps().first().name, "Nordamerika");
}

struct VersionCase
{
    const char* name;
    std::vector<const char*> related; // of the identifier
    const char* current;
    const char* askedMetadata; // empty: no metadata request
};

class ApplicationVersions : public MetadataDownloaderTest, public testing::WithParamInterface<VersionCase>
{};

TEST_P(ApplicationVersions, AreComparedNumberByNumber)
{
    const VersionCase& c = GetParam();
    const std::string identifier = std::string("CP-VL-ZEPH.2.U-CUA.WIN-") + c.current;
    // Version 0.0.0 is asked about under the id ending in 1.0.0, so the related list has to be
    // stored under that id.
    const std::string asked = std::string(c.current) == "0.0.0" ? "CP-VL-ZEPH.2.U-CUA.WIN-1.0.0" : identifier;
    iService.related(asked, std::vector<std::string>(c.related.begin(), c.related.end()));
    // Metadata is offered for the expected package alone. Its version, 9.9.9, matches none of the
    // ids, which shows that the version reported comes from the document and not from the id.
    if (*c.askedMetadata)
        iService.metadata(c.askedMetadata,
                          FullMapDocuments::ApplicationMetadata("CG-APP", "9.9.9", "WIN", "Optional"));
    iClient.CheckApplicationUpdate(QString::fromStdString(iService.baseUrl()), FullMapService::kKey,
                                   QString::fromStdString(identifier), c.current);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests("allrelated").empty(); }, kWaitMs));
    EXPECT_EQ(requests("allrelated")[0], "GET /package/allrelated?id=" + asked + "&key=*** - 200");
    if (*c.askedMetadata) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return updateChecks == 1; }, kWaitMs));
        EXPECT_EQ(requests("metadata"), std::vector<std::string>{std::string("GET /package/metadata?id=") +
                                                                 c.askedMetadata + "&key=*** - 200"});
        EXPECT_EQ(iClient.GetLatestApplicationVersion(), "9.9.9");
        EXPECT_FALSE(iClient.IsApplicationUpdateMandatory());
    } else {
        // No signal tells that nothing newer was found, so the test gives a wrong request a short
        // while to appear.
        QTest::qWait(TestSupport::scaledMs(300));
        EXPECT_EQ(updateChecks, 0);
        EXPECT_TRUE(requests("metadata").empty());
    }
}

// Compared as text, 2.9.0 would beat 2.10.0, because 9 sorts after 1; as numbers, 10 beats 9. The
// same step puts 2.10.0 before 2.9.10, as the middle number decides first. An equal version is not
// newer, and a current version that does not read leads to no metadata request, even with 3.0.1 on
// offer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationVersions,
    testing::Values(VersionCase{"ten after nine", {"CP-A-2.9.0", "CP-A-2.10.0"}, "2.9.0", "CP-A-2.10.0"},
                    VersionCase{"minor before patch", {"CP-A-2.10.0", "CP-A-2.9.10"}, "2.9.0", "CP-A-2.10.0"},
                    VersionCase{"nothing newer", {"CP-A-2.9.0", "CP-A-2.10.0"}, "2.10.0", ""},
                    VersionCase{"a first version asks as 1.0.0", {"CP-A-1.2.0"}, "0.0.0", "CP-A-1.2.0"},
                    VersionCase{"versions that do not read are skipped",
                                {"CP-A-beta", "", "CP-A-3.0.1", "CP-A-4.x"},
                                "3.0.0",
                                "CP-A-3.0.1"},
                    VersionCase{"a current version that does not read", {"CP-A-3.0.1"}, "3.0-rc", ""}),
    TestSupport::CaseName());

} // namespace
