/*
 * Defines the engine's own error classes, which add no text and hand their message to the
 * updater's Exception. Code that catches Exception therefore gets these as well, so handlers for
 * the specific classes must come before it.
 */
#include <Chartfix/ChartfixErrors.h>

namespace NChartfix {

using Veltor::Nds::Update::Exception;

ConnectivityError::ConnectivityError(const std::string& aMessage) : Exception(aMessage) {}
ConnectivityError::~ConnectivityError() = default;

// Built on ConnectivityError, so a handler for that class also catches this one and has to be
// placed after a handler for this one.
NoNetworkConnectionError::NoNetworkConnectionError(const std::string& aMessage) : ConnectivityError(aMessage)
{}
NoNetworkConnectionError::~NoNetworkConnectionError() = default;

AccessDenied::AccessDenied(const std::string& aMessage) : Exception(aMessage) {}
AccessDenied::~AccessDenied() = default;

CommunicationError::CommunicationError(const std::string& aMessage) : Exception(aMessage) {}
CommunicationError::~CommunicationError() = default;

ResourceNotFoundError::ResourceNotFoundError(const std::string& aMessage) : Exception(aMessage) {}
ResourceNotFoundError::~ResourceNotFoundError() = default;

NoStorageSpaceError::NoStorageSpaceError(const std::string& aMessage) : Exception(aMessage) {}
NoStorageSpaceError::~NoStorageSpaceError() = default;

NoWriteAccessError::NoWriteAccessError(const std::string& aMessage) : Exception(aMessage) {}
NoWriteAccessError::~NoWriteAccessError() = default;

} // namespace NChartfix
