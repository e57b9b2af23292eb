/*
 * Turns a failed file operation into an exception whose text is built from the step, the path and
 * the error number, which stay readable for the caller.
 */
#include <Platform/Error.h>

#include <cerrno>
#include <cstring>

namespace Platform {
namespace {

// Other has no verb of its own and falls through to "use".
const char* Verb(Error::Step step)
{
    switch (step) {
    case Error::Step::Create:
        return "create";
    case Error::Step::Open:
        return "open";
    case Error::Step::Write:
        return "write";
    case Error::Step::Sync:
        return "sync";
    case Error::Step::Close:
        return "close";
    case Error::Step::Replace:
        return "replace";
    case Error::Step::Remove:
        return "remove";
    case Error::Step::Other:
        break;
    }
    return "use";
}

} // namespace

// The text comes from the code passed in, not from errno, which later calls may have changed.
Error::Error(Step step, const std::string& path, int code)
    : std::runtime_error(std::string("cannot ") + Verb(step) + " " + path + ": " + std::strerror(code)),
      iStep(step), iPath(path), iCode(code)
{}

Error::Error(const std::string& message, int code)
    : std::runtime_error(message), iStep(Step::Other), iCode(code)
{}

bool Error::IsLackOfRoom() const
{
    return iCode == ENOSPC || iCode == EDQUOT || iCode == EFBIG;
}

} // namespace Platform
