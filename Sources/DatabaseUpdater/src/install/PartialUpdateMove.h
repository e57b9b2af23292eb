#pragma once

#include "install/PartialUpdateInstall.h"

namespace Veltor::Nds::Update {

// Installs the fetched file itself by renaming it; undone by renaming it back.
class PartialUpdateMove : public PartialUpdateInstall
{
public:
    // A ".part" file whose source is missing is the fetched file of an interrupted run: it is moved
    // back to the source instead of being removed.
    PartialUpdateMove(std::string destinationPath, std::string sourcePath);
    ~PartialUpdateMove() override;

    void execute(ProgressObserver& observer) override;
    void cleanup() override {}

private:
    static std::string reclaimInterruptedMove(std::string destinationPath, const std::string& sourcePath);
};

} // namespace Veltor::Nds::Update
