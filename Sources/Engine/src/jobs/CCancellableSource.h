#pragma once

#include <Veltor/Nds/Update/IUpdateSource.h>

#include <cstdint>
#include <functional>

namespace NChartfix {

// An update source in front of another that asks whether its job was cancelled before every file
// and at every progress report of the source beneath, including the transfers that the database
// updater does not report progress for (summaries). The check throws (Exception::UpdateCancel) to
// stop the transfer, so a cancelled fetch writes nothing more. It also bounds every answer: an
// update file never takes more than the size its summary gives (when it gives one), any other file
// never more than kMaxUnannouncedBytes; a longer answer is cut off and fails with
// Exception::UpdateSourceError. Lives for one job step, on its thread; the source beneath must
// outlive it.
class CCancellableSource : public Veltor::Nds::Update::IUpdateSource
{
public:
    using TCheck = std::function<void()>;

    // Far above any catalog or summary, far below what fills a stick.
    static constexpr uint64_t kMaxUnannouncedBytes = 1ull << 30;

    CCancellableSource(const Veltor::Nds::Update::IUpdateSource& aSource, TCheck aThrowIfCancelled);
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
};

} // namespace NChartfix
