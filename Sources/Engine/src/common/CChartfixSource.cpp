/*
 * Carries the URI of one source, fixed at construction and returned by copy.
 */
#include <Chartfix/CChartfixSource.h>

namespace NChartfix {

CChartfixSource::CChartfixSource(const std::string& aUri) : iUri(aUri) {}

CChartfixSource::~CChartfixSource() = default;

std::string CChartfixSource::GetUri() const
{
    return iUri;
}

} // namespace NChartfix
