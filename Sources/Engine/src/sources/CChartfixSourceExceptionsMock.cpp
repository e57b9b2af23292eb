/*
 * Simulates a failing update source: the name given at construction selects, through a table of
 * words, which error class fetch throws. The path is only logged, and the stream and observer stay
 * untouched.
 */
#include "CChartfixSourceExceptionsMock.h"

#include <Chartfix/ChartfixErrors.h>
#include <Chartfix/ChartfixLog.h>

namespace NChartfix {

namespace {

// Each instantiation has the same signature, which lets one table of plain function pointers throw
// different exception types.
template <typename Error> [[noreturn]] void Raise(const char* aMessage)
{
    throw Error(aMessage);
}

struct TMockError
{
    // Searched for anywhere in the name, with case respected.
    const char* word;
    void (*raise)(const char*);
    const char* message;
};

// Tried in this order; the first word that the name contains decides.
const TMockError kMockErrors[] = {
    {"ResourceNotFound", Raise<ResourceNotFoundError>, "[CChartfixSourceExceptionsMock] Resource not found"},
    {"NoStorageSpace", Raise<NoStorageSpaceError>, "[CChartfixSourceExceptionsMock] No storage space"},
    {"Connectivity", Raise<ConnectivityError>, "[CChartfixSourceExceptionsMock] Connectivity error"},
    {"NoWriteAccess", Raise<NoWriteAccessError>, "[CChartfixSourceExceptionsMock] No write access error"},
    {"Communication", Raise<CommunicationError>, "[CChartfixSourceExceptionsMock] Communication error"},
    {"AccessDenied", Raise<AccessDenied>, "[CChartfixSourceExceptionsMock] AccessDenied error"},
};

} // namespace

CChartfixSourceExceptionsMock::CChartfixSourceExceptionsMock(const std::string& aName)
    : CChartfixSource("exceptions"), iName(aName)
{}

CChartfixSourceExceptionsMock::~CChartfixSourceExceptionsMock() = default;

void CChartfixSourceExceptionsMock::fetch(const std::string& aRelativePath, std::ostream&,
                                          Veltor::Nds::Update::IFetchObserver&) const
{
    ChartfixLog::LogInfo(
        ChartfixLog::CreateLogMsg("CChartfixSourceExceptionsMock::fetch(aUri=%s)", aRelativePath.c_str()));
    for (const auto& error : kMockErrors) {
        // Raise does not return, so the first match ends the loop: "AccessDeniedConnectivity"
        // throws ConnectivityError, whose row comes earlier. A name without a known word makes
        // fetch return normally with nothing written.
        if (iName.find(error.word) != std::string::npos)
            error.raise(error.message);
    }
}

} // namespace NChartfix
