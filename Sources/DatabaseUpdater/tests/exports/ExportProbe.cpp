// A shared library that takes in zelko_internal whole, as the engine does.
#include <Veltor/Nds/Update/Update.h>

int zelkoProbeVersion()
{
    return Veltor::Nds::Update::Client::getVersion();
}
