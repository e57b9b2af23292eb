#pragma once

#include "progress/ProgressObserver.h"

#include <cstdint>
#include <string>

namespace Veltor::Nds::Update {

// A change of one file of the device's map. Nothing is final before commit; an operation destroyed
// without having been committed undoes what it did, and never throws while doing so.
class UpdateOperation
{
public:
    explicit UpdateOperation(std::string destinationPath) : mDestinationPath(std::move(destinationPath)) {}
    UpdateOperation(const UpdateOperation&) = delete;
    UpdateOperation& operator=(const UpdateOperation&) = delete;
    virtual ~UpdateOperation() = default;

    virtual void execute(ProgressObserver& observer) = 0;
    virtual void commit() = 0;
    // Removes the fetched update files the operation was made from.
    virtual void cleanup() = 0;
    // The operation's share of the progress.
    virtual uint64_t weight() const = 0;

    const std::string& getDestinationPath() const { return mDestinationPath; }

private:
    std::string mDestinationPath;
};

} // namespace Veltor::Nds::Update
