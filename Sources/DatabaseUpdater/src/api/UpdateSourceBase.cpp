/*
 * Turns each typed request into its relative path and passes that to the path overload of fetch,
 * so a source has to know paths alone.
 */
#include <Veltor/Nds/Update/UpdateSourceBase.h>

#include "api/RelativePath.h"

namespace Veltor::Nds::Update {

UpdateSourceBase::~UpdateSourceBase() = default;

void UpdateSourceBase::fetch(const ResourceRequest& request, std::ostream& out,
                             IFetchObserver& observer) const
{
    // RelativePath::of returns a string, which selects the path overload instead of calling this
    // one again.
    fetch(RelativePath::of(request), out, observer);
}

void UpdateSourceBase::fetch(const SummaryRequest& request, std::ostream& out, IFetchObserver& observer) const
{
    fetch(RelativePath::of(request), out, observer);
}

void UpdateSourceBase::fetch(const CatalogRequest& request, std::ostream& out, IFetchObserver& observer) const
{
    fetch(RelativePath::of(request), out, observer);
}

} // namespace Veltor::Nds::Update
