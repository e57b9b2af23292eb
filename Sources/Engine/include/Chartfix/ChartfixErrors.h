/*
 * Declares exception types that all derive from the updater's own Exception, so one handler for
 * that base takes in every failure here. They add no data fields, so a handler tells failures
 * apart by the type it catches. All but NoNetworkConnectionError derive from that base directly.
 */
#pragma once

#include <Chartfix/Export.h>

#include <Veltor/Nds/Update/Exception.h>

#include <string>

namespace NChartfix {

// The engine's failures of update sources and of the update client. Each carries its message as
// given; jobs turn them into TError values.
class CHARTFIX_API ConnectivityError : public Veltor::Nds::Update::Exception
{
public:
    explicit ConnectivityError(const std::string& aMessage);
    ~ConnectivityError() override;
};

// A handler for ConnectivityError also takes this type, so a handler for this one must stand
// before it or it is never reached.
class CHARTFIX_API NoNetworkConnectionError : public ConnectivityError
{
public:
    explicit NoNetworkConnectionError(const std::string& aMessage);
    // Defined out of line, which lets the library hold the type information that a catch in
    // another module has to match.
    ~NoNetworkConnectionError() override;
};

class CHARTFIX_API AccessDenied : public Veltor::Nds::Update::Exception
{
public:
    explicit AccessDenied(const std::string& aMessage);
    ~AccessDenied() override;
};

class CHARTFIX_API CommunicationError : public Veltor::Nds::Update::Exception
{
public:
    explicit CommunicationError(const std::string& aMessage);
    ~CommunicationError() override;
};

class CHARTFIX_API ResourceNotFoundError : public Veltor::Nds::Update::Exception
{
public:
    explicit ResourceNotFoundError(const std::string& aMessage);
    ~ResourceNotFoundError() override;
};

class CHARTFIX_API NoStorageSpaceError : public Veltor::Nds::Update::Exception
{
public:
    explicit NoStorageSpaceError(const std::string& aMessage);
    ~NoStorageSpaceError() override;
};

class CHARTFIX_API NoWriteAccessError : public Veltor::Nds::Update::Exception
{
public:
    explicit NoWriteAccessError(const std::string& aMessage);
    ~NoWriteAccessError() override;
};

} // namespace NChartfix
