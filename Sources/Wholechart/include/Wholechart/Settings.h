#pragma once

#include <QString>

namespace NWholechart {

// What the full-map manager is created with: where it finds things on the stick and which
// service it asks. Folders are relative to the stick root; the URLs and keys are deployment
// settings of the application (the keys come from the gateway-key getters, GatewayKeys.h).
struct Settings
{
    QString metaDataFolder; // its first "*.xml" file describes the installed map
    QString fullMapFolder;  // receives a downloaded map and its ".meta.xml" file
    QString qb60GatewayUrl; // full-map service of the first service generation
    QString qb60ApiKey;
    QString qb61GatewayUrl; // full-map service of the second service generation
    QString qb61ApiKey;
};

} // namespace NWholechart
