/*
 * Provides the decisions of a deleting plan walk: check() tells whether a summary may be used, and
 * visitResource() removes one listed file.
 */
#include "fetch/UpdateDeleterImpl.h"

#include "api/APIAdapter.h"
#include "files/FileSystem.h"

#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

UpdateDeleterImpl::UpdateDeleterImpl(const ClientConfig& config)
    : UpdatePlanWalker(FileLayout(config)), mValidator(APIAdapter::KeyProvider(config).getPublicKey())
{}

bool UpdateDeleterImpl::visitResource(const ResourceRequest&, const std::string& path, const Signature&,
                                      uint64_t, ProgressObserver&) const
{
    Log::info() << "Deleting file " << path;
    // Has to come before the deletion, which would otherwise reach through a linked folder and
    // remove a file elsewhere.
    layout().refuseLinks(path);
    FileSystem::deleteFile(path);
    return true;
}

bool UpdateDeleterImpl::check(const SummaryRequest&, const std::string& path,
                              const Signature& signature) const
{
    if (mValidator.validate(path, signature))
        return true;
    Log::warning() << "Summary file " << path << " is missing or broken, deletion could be incomplete";
    // Reported as a result, not thrown.
    return false;
}

} // namespace Veltor::Nds::Update
