/*
 * Both overloads make a fresh UpdateDeleterImpl and run its plan walk; the region one passes its
 * product and true as flag.
 */
#include "fetch/UpdateDeleter.h"

#include "fetch/UpdateDeleterImpl.h"

namespace Veltor::Nds::Update {

void UpdateDeleter::deleteUpdate(const Product& product, const UpdatePlan& plan) const
{
    UpdateDeleterImpl(mConfig).walk(product, plan, false);
}

void UpdateDeleter::deleteUpdate(const UpdateRegion& region, const UpdatePlan& plan) const
{
    UpdateDeleterImpl(mConfig).walk(region.getProduct(), plan, true);
}

} // namespace Veltor::Nds::Update
