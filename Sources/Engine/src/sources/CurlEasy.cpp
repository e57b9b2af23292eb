#include "CurlEasy.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

namespace NChartfix::NCurl {

void EnsureGlobalInit()
{
    // curl_global_init is not safe to race with itself on every libcurl build, and sources are
    // created on several threads: the first one initialises for all.
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_ALL);
        std::atexit(curl_global_cleanup);
    });
}

CCurlEasy::CCurlEasy() : iHandle(curl_easy_init()) {}

CCurlEasy::~CCurlEasy()
{
    Reset();
}

void CCurlEasy::Reset()
{
    if (iHandle)
        curl_easy_cleanup(iHandle);
    iHandle = nullptr;
}

} // namespace NChartfix::NCurl
