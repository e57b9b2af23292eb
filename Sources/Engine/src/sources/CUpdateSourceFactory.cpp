/*
 * Chooses the kind of update source from the prefix of a URI and builds it. The prefixes are
 * compared exactly, including case, and a text with neither prefix is handed whole to the cloud
 * source. An empty pointer is a normal answer that callers must test for, as CSourceRegistry does.
 */
#include "CUpdateSourceFactory.h"

#include "CChartfixSourceCloud.h"
#include "CChartfixSourceDir.h"
#include "CChartfixSourceExceptionsMock.h"

#include <boost/make_shared.hpp>

namespace NChartfix {

namespace {

constexpr const char kFilePrefix[] = "file://";
constexpr const char kTestPrefix[] = "test://";
constexpr const char kExceptionsHost[] = "exceptions";

// A text shorter than the prefix is no match and does not throw, as compare stops at the end of
// the text.
bool StartsWith(const std::string& aText, const std::string& aPrefix)
{
    return aText.compare(0, aPrefix.size(), aPrefix) == 0;
}

} // namespace

IUpdateSourceFactory::~IUpdateSourceFactory() = default;

CUpdateSourceFactory::CUpdateSourceFactory(const std::string& aCertificatesBundlePath,
                                           const std::string& aStorageDirectory)
    : iCertificatesBundlePath(aCertificatesBundlePath), iStorageDirectory(aStorageDirectory)
{}

CUpdateSourceFactory::~CUpdateSourceFactory() = default;

boost::shared_ptr<CChartfixSource> CUpdateSourceFactory::Create(const std::string& aUri) const
{
    if (StartsWith(aUri, kFilePrefix))
        return boost::make_shared<CChartfixSourceDir>(aUri.substr(sizeof(kFilePrefix) - 1),
                                                      iStorageDirectory);
    if (!StartsWith(aUri, kTestPrefix))
        return boost::make_shared<CChartfixSourceCloud>(aUri, iCertificatesBundlePath, std::string(),
                                                        iStorageDirectory);
    const std::string rest = aUri.substr(sizeof(kTestPrefix) - 1);
    const auto slash = rest.find('/');
    // "exceptions/a/b" splits at the first slash, position 10, into "exceptions" and "a/b". With
    // no slash, substr takes the whole rest as the host and the name is empty.
    const std::string host = rest.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (host == kExceptionsHost)
        return boost::make_shared<CChartfixSourceExceptionsMock>(name);
    return boost::shared_ptr<CChartfixSource>();
}

} // namespace NChartfix
