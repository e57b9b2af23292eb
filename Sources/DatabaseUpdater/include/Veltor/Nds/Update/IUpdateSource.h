#pragma once

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ResourceRequest.h>
#include <Veltor/Nds/Update/SummaryRequest.h>

#include <ostream>

namespace Veltor::Nds::Update {

class IFetchObserver;

// Delivers update files. Each fetch writes the complete file into the stream, reports that file's
// progress, and throws Exception::UpdateSourceError or Exception::UpdateCancel on failure.
// Called on the thread that runs the Client operation, synchronously, from inside it.
class ZELKO_API IUpdateSource
{
public:
    IUpdateSource() = default;
    IUpdateSource(const IUpdateSource&) = default;
    IUpdateSource& operator=(const IUpdateSource&) = default;
    virtual ~IUpdateSource();

    virtual void fetch(const ResourceRequest& request, std::ostream& out, IFetchObserver& observer) const = 0;
    virtual void fetch(const SummaryRequest& request, std::ostream& out, IFetchObserver& observer) const = 0;
    virtual void fetch(const CatalogRequest& request, std::ostream& out, IFetchObserver& observer) const = 0;
};

} // namespace Veltor::Nds::Update
