#pragma once

#include <Chartfix/CChartfixSource.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <utility>

namespace ChartfixTest {

// A source that fails every fetch by calling the function, which throws.
class CFailingSource : public NChartfix::CChartfixSource
{
public:
    explicit CFailingSource(std::function<void()> aThrow)
        : NChartfix::CChartfixSource("failing"), iThrow(std::move(aThrow))
    {}
    void fetch(const std::string&, std::ostream&, Veltor::Nds::Update::IFetchObserver&) const override
    {
        iThrow();
    }

private:
    std::function<void()> iThrow;
};

// A source that fails every fetch with an Error("refused by the test").
template <typename Error> boost::shared_ptr<NChartfix::CChartfixSource> Failing()
{
    return boost::make_shared<CFailingSource>([] { throw Error("refused by the test"); });
}

} // namespace ChartfixTest
