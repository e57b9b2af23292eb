#pragma once

#include <Chartfix/Export.h>

#include <Veltor/Nds/Update/UpdateSourceBase.h>

#include <string>

namespace NChartfix {

// An update source of the engine: the database updater asks it for files by relative path. Used
// by one job step at a time, on that step's thread. Held by boost::shared_ptr.
class CHARTFIX_API CChartfixSource : public Veltor::Nds::Update::UpdateSourceBase
{
public:
    explicit CChartfixSource(const std::string& aUri);
    CChartfixSource(const CChartfixSource&) = delete;
    CChartfixSource& operator=(const CChartfixSource&) = delete;
    ~CChartfixSource() override;

    using Veltor::Nds::Update::UpdateSourceBase::fetch;

    // The URI this source was made from. It may hold the service's access key: never log it.
    std::string GetUri() const;

protected:
    const std::string iUri;
};

} // namespace NChartfix
