#pragma once

#include "install/FilebaseUpdate.h"

namespace Veltor::Nds::Update {

// Replaces the destination with a fetched update file.
class PartialUpdateInstall : public FilebaseUpdate
{
public:
    PartialUpdateInstall(std::string destinationPath, std::string sourcePath);

    // Moves the prepared ".part" file over the destination, once it is safely on the device.
    void commit() override;
    // The size of the replaced destination in whole MiB.
    uint64_t weight() const override { return mDestinationSize >> 20; }

    const std::string& getSourcePath() const { return mSourcePath; }

private:
    std::string mSourcePath;
    uint64_t mDestinationSize;
};

} // namespace Veltor::Nds::Update
