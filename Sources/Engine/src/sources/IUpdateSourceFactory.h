#pragma once

#include <Chartfix/CChartfixSource.h>

#include <boost/shared_ptr.hpp>

#include <string>

namespace NChartfix {

// Makes the update source that a URI names.
class IUpdateSourceFactory
{
public:
    virtual ~IUpdateSourceFactory();
    // Empty when the URI names no source this engine knows.
    virtual boost::shared_ptr<CChartfixSource> Create(const std::string& aUri) const = 0;
};

} // namespace NChartfix
