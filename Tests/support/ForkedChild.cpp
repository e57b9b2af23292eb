/*
 * Isolates a test body in a forked process and brings its result back as an exit status, of which
 * only the low 8 bits survive.
 */
#include "ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

int runForked(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Stays 100 when body() throws. _exit() then ends the child without running the atexit
        // handlers and static destructors inherited from the test process.
        int status = 100;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace TestSupport
