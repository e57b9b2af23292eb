#pragma once

typedef void CURL;

namespace NChartfix::NCurl {

// Initialises libcurl's global state once per process, safely from any thread; it stays
// initialised until the process ends.
void EnsureGlobalInit();

// Owns one libcurl easy handle; the handle is released by Reset or the destructor.
class CCurlEasy
{
public:
    // Holds no handle when libcurl cannot create one.
    CCurlEasy();
    CCurlEasy(const CCurlEasy&) = delete;
    CCurlEasy& operator=(const CCurlEasy&) = delete;
    ~CCurlEasy();

    CURL* Get() const { return iHandle; }
    explicit operator bool() const { return iHandle != nullptr; }
    void Reset();

private:
    CURL* iHandle;
};

} // namespace NChartfix::NCurl
