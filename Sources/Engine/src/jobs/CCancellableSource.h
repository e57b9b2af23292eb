#pragma once

#include <Veltor/Nds/Update/IUpdateSource.h>

#include <cstdint>
#include <functional>

namespace NChartfix {

// The most bytes an answer may bring (see CCancellableSource).
struct TAnswerBounds
{
    // A catalog or a summary; summaries of several hundred MiB are real, so as for update files.
    uint64_t catalogOrSummary = 2ull << 30;
    // Far above any update file, far below what fills a stick.
    uint64_t unannouncedFile = 2ull << 30;
};

// An update source in front of another that asks whether its job was cancelled before every file
// and at every progress report of the source beneath, including the transfers that the database
// updater does not report progress for (summaries). The check throws (Exception::UpdateCancel) to
// stop the transfer, so a cancelled fetch writes nothing more. It also bounds every answer, also one
// that comes without a length: an update file never takes more than the size its summary gives for
// the file as it is sent (when it gives one) or else TBounds::unannouncedFile, a catalog or a
// summary never more than TBounds::catalogOrSummary; a longer answer is cut off and fails as a
// CommunicationError, and the fetch writer then removes its partial file. Lives for one job step,
// on its thread; the source beneath must outlive it.
class CCancellableSource : public Veltor::Nds::Update::IUpdateSource
{
public:
    using TCheck = std::function<void()>;

    using TBounds = TAnswerBounds;

    CCancellableSource(const Veltor::Nds::Update::IUpdateSource& aSource, TCheck aThrowIfCancelled,
                       const TBounds& aBounds = TBounds());
    ~CCancellableSource() override;

    void fetch(const Veltor::Nds::Update::ResourceRequest& aRequest, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;
    void fetch(const Veltor::Nds::Update::SummaryRequest& aRequest, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;
    void fetch(const Veltor::Nds::Update::CatalogRequest& aRequest, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;

private:
    template <typename Request>
    void Forward(const Request& aRequest, std::ostream& aOut, Veltor::Nds::Update::IFetchObserver& aObserver,
                 uint64_t aMaxBytes) const;

    const Veltor::Nds::Update::IUpdateSource& iSource;
    const TCheck iThrowIfCancelled;
    const TBounds iBounds;
};

} // namespace NChartfix
