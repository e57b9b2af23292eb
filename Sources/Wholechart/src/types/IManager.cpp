/*
 * Keeps the defaulted constructor and destructor of IManager out of line.
 */
#include <Wholechart/IManager.h>

namespace NWholechart {

IManager::IManager() = default;

IManager::~IManager() = default;

} // namespace NWholechart
