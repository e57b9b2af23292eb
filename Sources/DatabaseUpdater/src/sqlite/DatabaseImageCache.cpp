/*
 * Holds the process-wide image cache, built on the first call.
 */
#include "sqlite/DatabaseImageCache.h"

namespace Veltor::Nds::Update {

DatabaseImageCache& DatabaseImageCache::shared()
{
    static DatabaseImageCache cache;
    return cache;
}

} // namespace Veltor::Nds::Update
