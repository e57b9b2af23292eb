#pragma once

#include <QString>

#include <optional>

// Settings that only the tests may change, through the environment. They exist only in a build
// with the CMake option GEODRIFT_TEST_HOOKS (scripts/test.sh); in any other build every function
// answers "no override" and the variables' names are not in the program at all.
//
// The core part of the test hooks: read by the configuration and the USB stick manager, with Qt Core
// only. Its source is compiled twice (geodrift_hooks_core_on, geodrift_hooks_core_off); an
// executable links one of the two. Any thread.
namespace TestHooks {

enum class Service
{
    Update, // the update service
    QB60,   // the full-map service gateway of the first generation
    QB61,   // the full-map service gateway of the second generation
};

// "http://127.0.0.1:<port>" when the test environment names a port for the service, else empty.
QString ServiceOrigin(Service service);

// Whether the program is to end its event loop as soon as it runs (start-up benchmark).
bool ExitWhenStarted();

enum class Link
{
    WebShop,    // the web shop: the shop and support pages
    MapShop,    // the map shop: terms and map-data copyright
    OpenSource, // the open-source licences page
};

// The host ("name" or "name:port") the test environment names for a web link, else empty. Only
// letters, digits, dots, hyphens and a port are taken, so a test host cannot add a path.
QString LinkHost(Link link);

// The brand the test environment names (GEODRIFT_TEST_BRAND, also empty), else none. Read at
// every call, so that a test can switch brands.
std::optional<QString> Brand();

// Where the USB drive probe is to look instead of the machine's own sysfs and mount table (a
// made-up tree of the tests); both empty when the test environment names none.
struct UsbProbeSources
{
    QString sysRoot;
    QString mountInfo;
};
UsbProbeSources UsbProbe();

} // namespace TestHooks
