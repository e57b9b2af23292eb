/*
 * Gives the notifier's defaulted constructors, destructor and assignment their single definition,
 * outside the header that declares them.
 */
#include <Scoutline/DiscoveryNotifier.h>

namespace Scoutline {

DiscoveryNotifier::DiscoveryNotifier() = default;
DiscoveryNotifier::~DiscoveryNotifier() = default;
DiscoveryNotifier::DiscoveryNotifier(const DiscoveryNotifier& other) = default;
DiscoveryNotifier& DiscoveryNotifier::operator=(const DiscoveryNotifier& other) = default;

} // namespace Scoutline
