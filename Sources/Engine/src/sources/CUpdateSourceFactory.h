#pragma once

#include "IUpdateSourceFactory.h"

namespace NChartfix {

// "file://<folder>" gives a folder source, "test://exceptions/<name>" the exceptions mock, any
// other "test://" URI nothing, and everything else the HTTP update service. Stateless after
// construction; any thread.
class CUpdateSourceFactory : public IUpdateSourceFactory
{
public:
    // aStorageDirectory: where the sources' fetched files go (the fetch folder), for telling a
    // full disk from another write failure.
    explicit CUpdateSourceFactory(const std::string& aCertificatesBundlePath,
                                  const std::string& aStorageDirectory = std::string());
    ~CUpdateSourceFactory() override;

    boost::shared_ptr<CChartfixSource> Create(const std::string& aUri) const override;

private:
    const std::string iCertificatesBundlePath;
    const std::string iStorageDirectory;
};

} // namespace NChartfix
