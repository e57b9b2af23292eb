#pragma once

#include <cstdint>

namespace Veltor::Nds::Update {

// Receives a percentage, 0 to 100. May throw Exception::UpdateCancel through from the caller.
class ProgressObserver
{
public:
    virtual ~ProgressObserver() = default;
    virtual void onProgress(uint64_t percent) = 0;
};

// Ignores every report.
class NullProgressObserver : public ProgressObserver
{
public:
    void onProgress(uint64_t) override {}
    static NullProgressObserver& instance();
};

} // namespace Veltor::Nds::Update
