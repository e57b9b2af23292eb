#pragma once

#include <Wholechart/WholechartExport.h>

#include <QString>

// The API keys of the full-map service's gateways, for NWholechart::Settings.
//
// A key is a deployment setting and never part of the sources: the value given to the build (the
// CMake cache entries WHOLECHART_QB60_API_KEY, WHOLECHART_QB60_PREPROD_API_KEY,
// WHOLECHART_QB61_API_KEY and WHOLECHART_QB61_PREPROD_API_KEY, empty by default), overridden at
// run time by the environment variable of the same name; the built value is stored masked. Empty
// when neither is set. Any thread.
// Keys are secrets: callers must never log or show them.
WHOLECHART_API QString GetQB60APIGeeKey();        // production, first service generation
WHOLECHART_API QString GetQB60PreProdAPIGeeKey(); // pre-production, first service generation
WHOLECHART_API QString GetQB61APIGeeKey();        // production, second service generation
WHOLECHART_API QString GetQB61PreProdAPIGeeKey(); // pre-production, second service generation
