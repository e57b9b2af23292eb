#pragma once

#include "plan/UpdatePlanWalker.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/ClientConfig.h>

namespace Veltor::Nds::Update {

// Removes the update files that a plan's summaries list. Only summaries that carry their
// signature are read; summaries, the catalog and ".part" files stay.
class UpdateDeleterImpl : public UpdatePlanWalker
{
public:
    // Asks the key provider for the public key; Exception::ConfigError without one.
    explicit UpdateDeleterImpl(const ClientConfig& config);

    bool visitResource(const ResourceRequest& request, const std::string& path, const Signature& signature,
                       uint64_t dataSize, ProgressObserver& progress) const override;

protected:
    bool check(const SummaryRequest& request, const std::string& path,
               const Signature& signature) const override;

private:
    SignatureValidator mValidator;
};

} // namespace Veltor::Nds::Update
