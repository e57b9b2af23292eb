/*
 * Reduces the three typed requests of the update source interface to a single fetch by path, so a
 * concrete source has one transfer method to write.
 */
#pragma once

#include <Veltor/Nds/Update/IUpdateSource.h>

#include <string>

namespace Veltor::Nds::Update {

// An update source that addresses files by their relative path ("00000001/00000002/00000003/PRODUCT.NUC").
class ZELKO_API UpdateSourceBase : public IUpdateSource
{
public:
    UpdateSourceBase() = default;
    UpdateSourceBase(const UpdateSourceBase&) = default;
    UpdateSourceBase& operator=(const UpdateSourceBase&) = default;
    ~UpdateSourceBase() override;

    void fetch(const ResourceRequest& request, std::ostream& out, IFetchObserver& observer) const override;
    void fetch(const SummaryRequest& request, std::ostream& out, IFetchObserver& observer) const override;
    void fetch(const CatalogRequest& request, std::ostream& out, IFetchObserver& observer) const override;

    // An override in a derived class hides the request overloads by name; call those through
    // IUpdateSource or add a using declaration.
    virtual void fetch(const std::string& relativePath, std::ostream& out,
                       IFetchObserver& observer) const = 0;
};

} // namespace Veltor::Nds::Update
