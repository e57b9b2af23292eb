// The bounds that the job's source puts on every answer of the HTTP update source, against a
// hostile update service on 127.0.0.1 (bounds scaled down from 2 GiB), and a large summary that
// the bounds the jobs use let through whole.
#include "ErrorCapture.h"
#include "RecordingFetchObserver.h"

#include "jobs/CCancellableSource.h"
#include "sources/CChartfixSourceCloud.h"

#include "Files.h"
#include "ServedMirror.h"
#include "TempDir.h"

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ResourceRequest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <streambuf>

using ChartfixTest::RecordingFetchObserver;
using ChartfixTest::Thrown;
using NChartfix::CCancellableSource;
using Veltor::Nds::Update::CatalogRequest;
using Veltor::Nds::Update::IUpdateSource;
using Veltor::Nds::Update::Product;
using Veltor::Nds::Update::ResourceRequest;
using Veltor::Nds::Update::SummaryRequest;

namespace {

const Product kProduct(1, 2, 3);
constexpr uint64_t kSmallAnswer = 1 << 20;
constexpr uint64_t kUnannouncedFile = 2 << 20;
constexpr uint64_t kAnnounced = 100000;

struct BoundCase
{
    const char* name;
    const char* faults;
    // Fetches through the source; the bound it must keep.
    std::function<void(const IUpdateSource&, std::ostream&)> fetch;
    uint64_t bound;
    friend void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }
};

void FetchCatalog(const IUpdateSource& aSource, std::ostream& aOut)
{
    RecordingFetchObserver observer;
    aSource.fetch(CatalogRequest(kProduct), aOut, observer);
}

void FetchSummary(const IUpdateSource& aSource, std::ostream& aOut)
{
    RecordingFetchObserver observer;
    aSource.fetch(SummaryRequest(kProduct, 1, 2), aOut, observer);
}

std::function<void(const IUpdateSource&, std::ostream&)> FetchFile(uint64_t aAnnounced)
{
    return [aAnnounced](const IUpdateSource& aSource, std::ostream& aOut) {
        RecordingFetchObserver observer;
        aSource.fetch(ResourceRequest(kProduct, 1, 2, "BB1.SQL", aAnnounced), aOut, observer);
    };
}

class BoundedAnswers : public testing::TestWithParam<BoundCase>
{
protected:
    BoundedAnswers()
    {
        TestSupport::writeFile(iFolder.file("mirror/00000001/00000002/00000003/PRODUCT.NUC"), "catalog");
        TestSupport::writeFile(iFolder.file("mirror/00000001/00000002/00000003/00000001/00000002.NUS"),
                               "summary");
        TestSupport::writeFile(iFolder.file("mirror/00000001/00000002/00000003/00000001/BB1.SQL"),
                               std::string(kAnnounced, 's'));
    }

    TestSupport::TempDir iFolder;
    TestSupport::ServedMirror iServed{iFolder.file("mirror")};
};

// An answer without end, or one longer than its summary says, is cut off at its bound and fails as
// a communication error; an answer within it passes whole.
TEST_P(BoundedAnswers, AreCutOffAtTheirBoundAsACommunicationError)
{
    const BoundCase& c = GetParam();
    const CChartfixSourceCloud cloud(iServed.sourceUri(), "", "", iFolder.path());
    const CCancellableSource source(
        cloud, [] {}, CCancellableSource::TBounds{kSmallAnswer, kUnannouncedFile});
    iServed.server().control(c.faults);
    std::ostringstream out;
    EXPECT_EQ(Thrown([&] { c.fetch(source, out); }),
              "CommunicationError: The update source sent more than the " + std::to_string(c.bound) +
                  " bytes the file can have");
    EXPECT_LE(out.str().size(), c.bound);

    iServed.server().control(R"({"reset": true})");
    std::ostringstream whole;
    EXPECT_EQ(Thrown([&] { c.fetch(source, whole); }), "nothing");
    EXPECT_FALSE(whole.str().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedAnswers,
    testing::Values(
        BoundCase{"EndlessCatalog", R"({"endless": true})", FetchCatalog, kSmallAnswer},
        BoundCase{"EndlessSummary", R"({"endless": true})", FetchSummary, kSmallAnswer},
        BoundCase{"EndlessFileOfUnknownSize", R"({"endless": true})", FetchFile(0), kUnannouncedFile},
        BoundCase{"EndlessFileOfAnnouncedSize", R"({"endless": true})", FetchFile(kAnnounced), kAnnounced}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Counts what is written and keeps nothing.
class CountingStreambuf : public std::streambuf
{
public:
    uint64_t Count() const { return iCount; }

protected:
    std::streamsize xsputn(const char*, std::streamsize aCount) override
    {
        iCount += static_cast<uint64_t>(aCount);
        return aCount;
    }
    int_type overflow(int_type aChar) override
    {
        if (!traits_type::eq_int_type(aChar, traits_type::eof()))
            ++iCount;
        return traits_type::not_eof(aChar);
    }

private:
    uint64_t iCount = 0;
};

// Summaries of several hundred MiB are real: one just beyond 64 MiB comes whole through the bounds
// the jobs use, with its length announced and sent chunked without one.
TEST(DefaultBounds, LetASummaryBeyond64MiBThroughWhole)
{
    constexpr uint64_t kSummaryBytes = (64ull << 20) + 1;
    TestSupport::TempDir folder;
    const std::string summary = folder.file("mirror/00000001/00000002/00000003/00000001/00000002.NUS");
    TestSupport::writeFile(summary, "");
    std::filesystem::resize_file(summary, kSummaryBytes);
    TestSupport::ServedMirror served(folder.file("mirror"));
    const CChartfixSourceCloud cloud(served.sourceUri(), "", "", folder.path());
    const CCancellableSource source(cloud, [] {});
    for (const char* faults : {R"({"reset": true})", R"({"chunked": true})"}) {
        SCOPED_TRACE(faults);
        served.server().control(faults);
        CountingStreambuf counted;
        std::ostream out(&counted);
        EXPECT_EQ(Thrown([&] { FetchSummary(source, out); }), "nothing");
        EXPECT_EQ(counted.Count(), kSummaryBytes);
    }
}

} // namespace
