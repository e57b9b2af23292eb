/*
 * Turns the outcome of a call into one string, so that a test can compare the class and the
 * message of an exception together. The call runs inside a try block whose handlers are tried from
 * top to bottom, and the first that matches supplies the name. A call that returns normally gives
 * "nothing".
 */
#pragma once

#include <Chartfix/ChartfixErrors.h>

#include <functional>
#include <string>

namespace ChartfixTest {

// The class and message of what a call threw: "ResourceNotFoundError: <message>", or "nothing".
// The engine's classes are named most derived first; other exceptions by their family.
inline std::string Thrown(const std::function<void()>& aCall)
{
    using Veltor::Nds::Update::Exception;
    // A new class has to go above its bases. With ConnectivityError first, a
    // NoNetworkConnectionError would be reported under the base class's name.
    try {
        aCall();
    } catch (const NChartfix::NoNetworkConnectionError& e) {
        return std::string("NoNetworkConnectionError: ") + e.what();
    } catch (const NChartfix::ConnectivityError& e) {
        return std::string("ConnectivityError: ") + e.what();
    } catch (const NChartfix::AccessDenied& e) {
        return std::string("AccessDenied: ") + e.what();
    } catch (const NChartfix::CommunicationError& e) {
        return std::string("CommunicationError: ") + e.what();
    } catch (const NChartfix::ResourceNotFoundError& e) {
        return std::string("ResourceNotFoundError: ") + e.what();
    } catch (const NChartfix::NoStorageSpaceError& e) {
        return std::string("NoStorageSpaceError: ") + e.what();
    } catch (const NChartfix::NoWriteAccessError& e) {
        return std::string("NoWriteAccessError: ") + e.what();
    } catch (const Exception::UpdateCancel& e) {
        return std::string("UpdateCancel: ") + e.what();
    } catch (const Exception::UpdateSourceError& e) {
        return std::string("UpdateSourceError: ") + e.what();
    } catch (const std::exception& e) {
        // Takes the remaining standard exceptions. Something thrown that does not derive from
        // std::exception passes through to the caller.
        return std::string("other: ") + e.what();
    }
    return "nothing";
}

} // namespace ChartfixTest
