#pragma once

#include "plan/UpdatePlanWalker.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/ClientConfig.h>

namespace Veltor::Nds::Update {

// Gives back the fetched files of partial updates that an interrupted installation took away
// (in move mode): the "<destination>.part" file of an operation killed between execute and commit,
// or the destination itself when the operation's commit had already renamed the file over it but
// the rest of its run was not committed. Only a file that carries the fetched file's signature is
// taken back. Runs before the installation checks that every file of its plan is fetched.
class PartialUpdateReclaimer : public UpdatePlanWalker
{
public:
    // Asks the key provider for the public key; Exception::ConfigError without one.
    explicit PartialUpdateReclaimer(const ClientConfig& config);

    bool visitResource(const ResourceRequest& request, const std::string& path, const Signature& signature,
                       uint64_t dataSize, ProgressObserver& progress) const override;

protected:
    bool check(const SummaryRequest& request, const std::string& path,
               const Signature& signature) const override;
    bool visitTransaction(const ResourceRequest& request, const std::string& path,
                          const TransactionDefinition& transaction,
                          ProgressObserver& progress) const override;

private:
    SignatureValidator mValidator;
};

} // namespace Veltor::Nds::Update
