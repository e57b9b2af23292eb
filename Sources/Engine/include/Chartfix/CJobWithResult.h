#pragma once

#include <Chartfix/CJob.h>
#include <Chartfix/Export.h>
#include <Chartfix/IJobWithResult.h>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace NChartfix {

// A job with a result of type T: value-initialised (false, 0, empty) until the job sets it.
// iResultMutex guards the result, which Finalize sets on the pumping thread while a client may
// read it from another.
template <typename T> class CHARTFIX_API CJobWithResult : public CJob, public IJobWithResult<T>
{
public:
    using IJobWithResult<T>::GetResult;

    T GetResult() const override
    {
        boost::lock_guard<boost::mutex> lock(iResultMutex);
        return iResult;
    }

protected:
    void SetResult(const T& aResult)
    {
        boost::lock_guard<boost::mutex> lock(iResultMutex);
        iResult = aResult;
    }

private:
    mutable boost::mutex iResultMutex;
    T iResult{};
};

} // namespace NChartfix
