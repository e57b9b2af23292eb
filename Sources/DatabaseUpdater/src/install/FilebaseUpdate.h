#pragma once

#include "install/UpdateOperation.h"

namespace Veltor::Nds::Update {

// A whole-file change of the destination, prepared in the destination's ".part" file.
class FilebaseUpdate : public UpdateOperation
{
public:
    // Removes a ".part" file that an earlier, interrupted run left behind.
    explicit FilebaseUpdate(std::string destinationPath);
    // Removes the ".part" file unless keepTemporaryFile() was called; failures are logged.
    ~FilebaseUpdate() override;

    const std::string& getTemporaryPath() const { return mTemporaryPath; }
    static std::string temporaryPathOf(const std::string& destinationPath)
    {
        return destinationPath + ".part";
    }

protected:
    // The ".part" file holds data that exists nowhere else and must survive this operation.
    void keepTemporaryFile() { mKeepTemporaryFile = true; }

private:
    std::string mTemporaryPath;
    bool mKeepTemporaryFile = false;
};

} // namespace Veltor::Nds::Update
