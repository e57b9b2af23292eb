#pragma once

#include <Chartfix/CChartfixSource.h>

#include <string>

namespace NChartfix {

// A test source ("test://exceptions/<name>") that raises the error its name asks for, or fetches
// nothing when the name asks for none.
class CChartfixSourceExceptionsMock : public CChartfixSource
{
public:
    explicit CChartfixSourceExceptionsMock(const std::string& aName);
    ~CChartfixSourceExceptionsMock() override;

    using CChartfixSource::fetch;
    void fetch(const std::string& aRelativePath, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;

private:
    const std::string iName;
};

} // namespace NChartfix
