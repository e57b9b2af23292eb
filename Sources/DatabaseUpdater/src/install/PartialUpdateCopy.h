#pragma once

#include "install/PartialUpdateInstall.h"

namespace Veltor::Nds::Update {

// Installs a copy of the fetched file; the fetched file stays until cleanup.
class PartialUpdateCopy : public PartialUpdateInstall
{
public:
    using PartialUpdateInstall::PartialUpdateInstall;

    void execute(ProgressObserver& observer) override;
    void cleanup() override;
};

} // namespace Veltor::Nds::Update
