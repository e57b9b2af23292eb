#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// Runs the body in a forked child process, for limits (file size, address space) that must not
// reach the test process, and answers the child's exit status: the body's result, 100 when it
// let an exception out, -1 when the child did not exit normally.
int runForked(const std::function<int()>& body);

} // namespace TestSupport
