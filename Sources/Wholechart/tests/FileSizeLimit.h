#pragma once

#include <csignal>
#include <sys/resource.h>

namespace WholechartTests {

// While it lives, no file of this process can grow beyond the limit (a stick that fills up): a
// write beyond it fails with EFBIG, SIGXFSZ being ignored. Only this process is limited; servers
// that tests started run on.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &iBefore);
        iHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = iBefore;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &iBefore);
        std::signal(SIGXFSZ, iHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit iBefore{};
    void (*iHandler)(int) = SIG_DFL;
};

} // namespace WholechartTests
