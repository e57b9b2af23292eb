/*
 * Puts a cancel check and a byte limit around the fetches of another source. The three fetch
 * overloads differ only in the limit they choose; Forward does the work, handing the source
 * beneath an observer that runs the check and a stream that counts bytes. The stream buffer only
 * records that the limit was passed, and Forward turns this into a CommunicationError once the
 * source has returned or thrown.
 */
#include "CCancellableSource.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/ResourceRequest.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace NChartfix {

namespace {

// Passes the source's progress on after the cancel check.
class CCheckingObserver : public Veltor::Nds::Update::IFetchObserver
{
public:
    CCheckingObserver(Veltor::Nds::Update::IFetchObserver& aObserver,
                      const CCancellableSource::TCheck& aCheck)
        : iObserver(aObserver), iCheck(aCheck)
    {}

    void onFetchProgress(int aPercent) override
    {
        // The check comes first: when it throws, the caller's observer gets no report for a
        // cancelled job.
        iCheck();
        iObserver.onFetchProgress(aPercent);
    }

private:
    Veltor::Nds::Update::IFetchObserver& iObserver;
    const CCancellableSource::TCheck& iCheck;
};

// Passes at most aMaxBytes on to the stream beneath, unbuffered; refuses the write that would go
// beyond and remembers it.
class CBoundedStreambuf : public std::streambuf
{
public:
    CBoundedStreambuf(std::ostream& aOut, uint64_t aMaxBytes) : iOut(aOut), iMaxBytes(aMaxBytes) {}

    bool Exceeded() const { return iExceeded; }

protected:
    // A write is passed on whole or not at all. With a limit of 100 and 90 bytes written, a write
    // of 20 is refused and none of it reaches the stream beneath, while one of 10 still fits.
    std::streamsize xsputn(const char* aData, std::streamsize aCount) override
    {
        if (aCount <= 0)
            return 0;
        // iWritten never exceeds iMaxBytes, so the subtraction cannot wrap, whereas adding aCount
        // to iWritten could.
        if (static_cast<uint64_t>(aCount) > iMaxBytes - iWritten) {
            iExceeded = true;
            return 0;
        }
        if (!iOut.write(aData, aCount))
            return 0;
        iWritten += static_cast<uint64_t>(aCount);
        return aCount;
    }

    // The buffer has no put area, so single characters arrive here; going through xsputn keeps
    // them under the same limit and count.
    int_type overflow(int_type aChar) override
    {
        if (traits_type::eq_int_type(aChar, traits_type::eof()))
            return traits_type::not_eof(aChar);
        const char byte = traits_type::to_char_type(aChar);
        return xsputn(&byte, 1) == 1 ? aChar : traits_type::eof();
    }

    int sync() override { return iOut.flush() ? 0 : -1; }

private:
    std::ostream& iOut;
    const uint64_t iMaxBytes;
    uint64_t iWritten = 0;
    bool iExceeded = false;
};

[[noreturn]] void ThrowTooLong(uint64_t aMaxBytes)
{
    throw CommunicationError("The update source sent more than the " + std::to_string(aMaxBytes) +
                             " bytes the file can have");
}

} // namespace

CCancellableSource::CCancellableSource(const Veltor::Nds::Update::IUpdateSource& aSource,
                                       TCheck aThrowIfCancelled, const TBounds& aBounds)
    : iSource(aSource), iThrowIfCancelled(std::move(aThrowIfCancelled)), iBounds(aBounds)
{}

CCancellableSource::~CCancellableSource() = default;

template <typename Request>
void CCancellableSource::Forward(const Request& aRequest, std::ostream& aOut,
                                 Veltor::Nds::Update::IFetchObserver& aObserver, uint64_t aMaxBytes) const
{
    iThrowIfCancelled();
    // The observer, the buffer and the stream live on this stack frame, so they are valid only
    // until the source's fetch returns.
    CCheckingObserver checking(aObserver, iThrowIfCancelled);
    CBoundedStreambuf bounded(aOut, aMaxBytes);
    std::ostream out(&bounded);
    try {
        iSource.fetch(aRequest, out, checking);
    } catch (...) {
        // The source saw its stream fail; the reason is the length, not the stick.
        if (bounded.Exceeded())
            ThrowTooLong(aMaxBytes);
        throw;
    }
    // A source that ignores the failed state of its stream returns normally, and without this test
    // the shortened answer would pass as complete.
    if (bounded.Exceeded())
        ThrowTooLong(aMaxBytes);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::ResourceRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    const uint64_t announced = aRequest.getAnnouncedSize();
    // An announced size of 0 means that none was given, so the general bound applies instead of a
    // limit of no bytes.
    Forward(aRequest, aOut, aObserver, announced > 0 ? announced : iBounds.unannouncedFile);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::SummaryRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    Forward(aRequest, aOut, aObserver, iBounds.catalogOrSummary);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::CatalogRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    Forward(aRequest, aOut, aObserver, iBounds.catalogOrSummary);
}

} // namespace NChartfix
