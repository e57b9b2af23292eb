#pragma once

namespace Veltor::Nds::Update {

// The version a product or region claims on the device, and whether an installation left it unfinished.
struct VersionState
{
    int versionId = 0;
    bool dirty = false;
};

} // namespace Veltor::Nds::Update
