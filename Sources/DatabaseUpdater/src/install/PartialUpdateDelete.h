/*
 * An operation with nothing to prepare and no fetched file to clean up, which adds one unit to the
 * progress.
 */
#pragma once

#include "install/FilebaseUpdate.h"

namespace Veltor::Nds::Update {

// Removes the destination at commit.
class PartialUpdateDelete : public FilebaseUpdate
{
public:
    using FilebaseUpdate::FilebaseUpdate;

    void execute(ProgressObserver&) override {}
    void commit() override;
    void cleanup() override {}
    uint64_t weight() const override { return 1; }
};

} // namespace Veltor::Nds::Update
