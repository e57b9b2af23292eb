#pragma once

#include "files/TemporaryFile.h"
#include "install/UpdateOperation.h"

namespace Veltor::Nds::Update {

// A whole-file change of the destination, prepared in the destination's ".part" file and
// published over it by the one temporary-file writer.
class FilebaseUpdate : public UpdateOperation
{
public:
    // Removes a ".part" file that an earlier, interrupted run left behind.
    explicit FilebaseUpdate(std::string destinationPath);
    // The ".part" file goes with the operation unless it was published or kept; failures are logged.
    ~FilebaseUpdate() override = default;

    const std::string& getTemporaryPath() const { return mTemporary.partPath(); }
    static std::string temporaryPathOf(const std::string& destinationPath)
    {
        return TemporaryFile::partPathOf(destinationPath);
    }

protected:
    TemporaryFile& temporary() { return mTemporary; }
    // The ".part" file holds data that exists nowhere else and must survive this operation.
    void keepTemporaryFile() { mTemporary.keep(); }

private:
    TemporaryFile mTemporary;
};

} // namespace Veltor::Nds::Update
