/*
 * Sorts the exception in flight into an error code and a log line by rethrowing it into a local
 * chain of handlers, so that jobs can share one mapping. The exception goes no further than this
 * function.
 */
#include "ReadingErrors.h"

#include <Chartfix/ChartfixErrors.h>

#include <Veltor/Nds/Update/Exception.h>

namespace NChartfix {

namespace {

const std::string kPrefix = "ZELKO error: GetInstalledProducts/Regions threw ";

} // namespace

TError CaughtReadingError(std::string& aLogText)
{
    try {
        // A bare throw with no exception being handled calls std::terminate.
        throw;
    } catch (const Veltor::Nds::Update::Exception::DatabaseError& exception) {
        aLogText = kPrefix + "a DatabaseError exception: " + exception.what();
        return EErrorMapAccess;
    } catch (const NoWriteAccessError& exception) {
        aLogText = kPrefix + "a NoWriteAccess exception: " + exception.what();
        return EErrorNoWriteAccess;
    } catch (const AccessDenied& exception) {
        aLogText = kPrefix + "a AccessDenied exception: " + exception.what();
        return EErrorAccessDenied;
    } catch (const CommunicationError& exception) {
        aLogText = kPrefix + "a CommunicationError exception: " + exception.what();
        return EErrorCommunicationError;
    } catch (const std::exception& exception) {
        // Handlers are tried from top to bottom, so this general one has to stay below the
        // specific ones or it would take their exceptions.
        aLogText = kPrefix + "an unknown exception: " + exception.what();
        return EErrorUnexpected;
    } catch (...) {
        aLogText = kPrefix + "an unknown exception";
        return EErrorUnexpected;
    }
}

} // namespace NChartfix
