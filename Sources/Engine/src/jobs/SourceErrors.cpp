/*
 * Maps the exception in flight to an error code and its text, for work on update sources. It
 * rethrows into a local handler chain, and the first handler that matches fills aText and picks
 * the code.
 */
#include "SourceErrors.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

TError CaughtSourceError(std::string& aText)
{
    try {
        // Needs an active exception, as a bare throw without one ends the program. A new handler
        // for a derived class must go above the handler of its base.
        throw;
    } catch (const ResourceNotFoundError& exception) {
        aText = exception.what();
        return EErrorResourceNotFound;
    } catch (const NoNetworkConnectionError& exception) {
        aText = exception.what();
        return EErrorNoNetworkConnection;
    } catch (const ConnectivityError& exception) {
        aText = exception.what();
        return EErrorConnectionFailed;
    } catch (const NoStorageSpaceError& exception) {
        aText = exception.what();
        return EErrorNoStorageSpace;
    } catch (const NoWriteAccessError& exception) {
        aText = exception.what();
        return EErrorNoWriteAccess;
    } catch (const Veltor::Nds::Update::Exception::UpdateCancel& exception) {
        // A cancel also arrives as an exception; its own code lets callers tell it from a failure.
        aText = exception.what();
        return EErrorJobCancelled;
    } catch (const AccessDenied& exception) {
        aText = exception.what();
        return EErrorAccessDenied;
    } catch (const CommunicationError& exception) {
        aText = exception.what();
        return EErrorCommunicationError;
    } catch (const std::exception& exception) {
        aText = exception.what();
        return EErrorUnexpected;
    } catch (...) {
        // Something not derived from std::exception offers no what(), hence the fixed text.
        aText = "ZELKO error: FetchUpdate threw an unknown exception";
        return EErrorUnexpected;
    }
}

} // namespace NChartfix
