#pragma once

#include "ManagerRun.h"

#include "Files.h"
#include "FullMapDocuments.h"
#include "FullMapService.h"
#include "TarArchives.h"
#include "TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace WholechartTests {

// A stick whose head unit has CP-VL-ZEPH.NAM.NDS-1.0.0 installed, the full-map service offering
// CP-VL-ZEPH.NAM.NDS-2.0.0 for it (a newer baseline, so mandatory) as an archive of a sample tree
// made by GNU tar, and the settings and options of a manager with the tests' short times.
class FullMapFixture : public testing::Test
{
protected:
    static constexpr const char* kInstalled = "CP-VL-ZEPH.NAM.NDS-1.0.0";
    static constexpr const char* kPackage = "CP-VL-ZEPH.NAM.NDS-2.0.0";
    static constexpr const char* kDatabase = "ZEPH_ZEPH_VELTOR_2021.03_2.4.6_NAM";

    FullMapFixture()
    {
        qunsetenv("https_proxy");
        TestSupport::TarArchives::MakeSampleTree(iTree.path());
        TestSupport::writeFile(iTree.file("maps/NAM/big.nds"),
                               TestSupport::TarArchives::Content(2 << 20, 77));
        TestSupport::TarArchives::GnuTar(iTree.path(), iWork.file("map.tar"));
        TestSupport::FullMapService::writeStick(stick(), TestSupport::FullMapDocuments::Group{});
        iService.related(kInstalled, {kPackage});
        iArchiveUrl = iService.map("map.tar", iWork.file("map.tar"));
        iService.offer(package(), iArchiveUrl, "North America");
    }

    static TestSupport::FullMapDocuments::Package package(const std::string& size = "5000000")
    {
        TestSupport::FullMapDocuments::Package offered;
        offered.unpackedSize = size;
        offered.group.identifier = "CG-VL-ZEPH.NAM.NDS-2.0.0";
        offered.group.items[0].releaseCycle = "2021.03";
        offered.group.items[0].ndsMapLineId = "LINE-2021";
        return offered;
    }

    NWholechart::Settings settings() const
    {
        const QString url = QString::fromStdString(iService.baseUrl());
        return {
            "VeltorNDSUpdate/meta_data",      "VeltorNDSFull", url, TestSupport::FullMapService::kKey, url,
            TestSupport::FullMapService::kKey};
    }

    static NWholechart::ManagerOptions options()
    {
        NWholechart::ManagerOptions options;
        options.serviceTimeoutSeconds = 1;
        // A download's connection is lost only through the service's faults: on a loaded machine a
        // second of silence is no rarity, and the tests count pauses and requests.
        options.download.timeoutSeconds = 30;
        options.download.retrySeconds = 1;
        options.download.syncWhenDone = false;
        options.volumeSpace = [](const QString&) {
            return NWholechart::VolumeSpace{qint64(1) << 40, qint64(1) << 40};
        };
        return options;
    }

    std::string stick() const { return iWork.file("stick"); }
    QString stickRoot() const { return QString::fromStdString(stick()); }
    std::string fullMapFolder() const { return stick() + "/VeltorNDSFull"; }
    std::string unpacked() const { return fullMapFolder() + "/" + kDatabase; }

    // Whether the unpacked map equals what tar -xf makes of the archive.
    ::testing::AssertionResult unpackedLikeTar() const
    {
        const std::string reference = iWork.file("reference");
        if (!TestSupport::exists(reference))
            TestSupport::TarArchives::GnuUntar(iWork.file("map.tar"), reference);
        std::string differences;
        if (TestSupport::TarArchives::SameTree(reference, unpacked(), &differences))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differences;
    }

    // The service's log lines of the requests whose path begins with path.
    std::vector<std::string> requestsTo(const std::string& path) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : iService.server().requestLines()) {
            if (line.find(" " + path) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> mapRequests() const { return requestsTo("/maps/"); }

    TestSupport::TempDir iWork;
    TestSupport::TempDir iTree;
    mutable TestSupport::FullMapService iService;
    std::string iArchiveUrl;
};

} // namespace WholechartTests
