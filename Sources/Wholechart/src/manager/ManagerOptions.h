#pragma once

#include "download/MapDownloader.h"
#include "download/SpaceCheck.h"
#include "service/MetadataDownloader.h"

namespace NWholechart {

// How a manager times its requests and reads the stick's space: the product's values by default;
// tests shorten the times and bring their own volumes.
struct ManagerOptions
{
    int serviceTimeoutSeconds = MetadataDownloader::kDefaultRequestTimeout;
    MapDownloader::Options download;
    VolumeSpaceQuery volumeSpace = &SpaceCheck::VolumeOf;
};

} // namespace NWholechart
