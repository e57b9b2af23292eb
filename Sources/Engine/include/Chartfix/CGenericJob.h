#pragma once

#include <Chartfix/CJobWithResult.h>
#include <Chartfix/Export.h>

namespace NChartfix {

// A job with a result of type T made from a copy of an input record of type TInput.
template <typename TInput, typename T> class CHARTFIX_API CGenericJob : public CJobWithResult<T>
{
public:
    explicit CGenericJob(const TInput& aInput) : iInput(aInput) {}

protected:
    const TInput& Input() const { return iInput; }

private:
    const TInput iInput;
};

} // namespace NChartfix
