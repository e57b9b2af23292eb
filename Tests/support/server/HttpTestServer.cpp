/*
 * Runs a python server script as a child process, learns its port from the first line it prints,
 * and talks to it with curl. The constructor builds the command, connects two pipes, spawns the
 * child and waits for the port, so a constructed object is ready for requests. iPid, iOutput and
 * iInput record what is still held; stop() releases it and resets them, which lets it clean up
 * after a failed start and run more than once. control() and requestLog() both go through
 * request(), which throws unless the status is 200.
 */
#include "HttpTestServer.h"

#include "TimeScale.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {
namespace {

// Generous: python starting beside a busy build, a control request beside a loaded server.
const int kStartTimeoutMs = scaledMs(60000);
const long kRequestTimeoutMs = scaledMs(30000);

// Reads the first line of the child's output; empty when none came in time.
std::string readFirstLine(int descriptor, int timeoutMs)
{
    // The deadline is fixed once, so a child that prints in small pieces cannot extend the total
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd waiting{descriptor, POLLIN, 0};
        if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) <= 0)
            return {};
        char buffer[256];
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file: the child closed its output, most likely by exiting before it
        // printed a full line.
        if (n <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(n));
    }
    // Anything read after the first newline is dropped.
    return line.substr(0, line.find('\n'));
}

bool waitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        // With WNOHANG the result is 0 while the child runs, its pid once it has been reaped, and
        // -1 when there is no such child; the last two both end the wait.
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

CurlHandle newCurl()
{
    static std::once_flag initialised;
    // The global setup must come before the first handle and run once, even when several threads
    // ask for handles.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle curl(curl_easy_init());
    if (!curl)
        throw std::runtime_error("curl_easy_init failed");
    return curl;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    // Curl takes any other count as a write error and aborts the transfer.
    return size * count;
}

} // namespace

std::string HttpTestServer::scriptsFolder()
{
    return GEODRIFT_TEST_SERVERS_DIR;
}

HttpTestServer::HttpTestServer(const std::string& script, const std::vector<std::string>& args)
{
    // The flag goes to the server with the other arguments; it is noted here so that baseUrl()
    // picks the matching scheme.
    iTls = std::find(args.begin(), args.end(), "--tls") != args.end();
    const std::string path = !script.empty() && script[0] == '/' ? script : scriptsFolder() + "/" + script;
    // -B: no byte-code files in the source tree.
    // The server's standard input is a pipe whose other end only this object holds: when the
    // test process ends, also by a crash, the server sees its end and exits.
    std::vector<std::string> command{GEODRIFT_PYTHON3, "-B", path, "--port", "0", "--until-stdin-closes"};
    command.insert(command.end(), args.begin(), args.end());
    // These pointers lead into the strings of command, which must stay unchanged until the spawn.
    // The null ends the list.
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    int inputEnds[2];
    // O_CLOEXEC keeps these ends out of other child processes. Otherwise a second server could
    // inherit the writing end of this one's input, and this one would not see its end when the
    // test process dies. The duplicates made for the child lack the flag and survive its exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(inputEnds, O_CLOEXEC) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, inputEnds[0], STDIN_FILENO);
    // posix_spawn returns its error number instead of setting errno. The child's ends are closed
    // here in either case; while the parent held the writing end of the output, a dead child would
    // not show as end of file.
    const int spawned = ::posix_spawn(&iPid, GEODRIFT_PYTHON3, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ::close(inputEnds[0]);
    iOutput = pipeEnds[0];
    iInput = inputEnds[1];
    if (spawned != 0) {
        // The pid is not defined after a failed spawn, so it is reset before stop() looks at it.
        // stop() must be called by hand, because the destructor does not run when the constructor
        // throws.
        iPid = -1;
        stop();
        throw std::runtime_error(std::string("cannot start ") + GEODRIFT_PYTHON3 + " for " + path);
    }

    // The server was given port 0 and reports the one it got: for "PORT 40123" the number is read
    // from offset 5. Text that is no number reads as 0 and counts as a failed start.
    const std::string line = readFirstLine(iOutput, kStartTimeoutMs);
    if (line.rfind("PORT ", 0) == 0)
        iPort = std::atoi(line.c_str() + 5);
    if (iPort <= 0) {
        stop();
        throw std::runtime_error("test server " + path + " did not report its port (got \"" + line + "\")");
    }
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

void HttpTestServer::stop()
{
    if (iPid > 0) {
        ::kill(iPid, SIGTERM);
        // The server gets two seconds to end after SIGTERM. SIGKILL cannot be ignored, so the
        // waitpid after it may block without a limit.
        if (!waitForExit(iPid, std::chrono::seconds(2))) {
            ::kill(iPid, SIGKILL);
            ::waitpid(iPid, nullptr, 0);
        }
        // Cleared so that a second stop() cannot signal another process that has since been given
        // the same pid.
        iPid = -1;
    }
    if (iOutput >= 0) {
        ::close(iOutput);
        iOutput = -1;
    }
    if (iInput >= 0) {
        ::close(iInput);
        iInput = -1;
    }
}

std::string HttpTestServer::baseUrl() const
{
    return std::string(iTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(iPort);
}

void HttpTestServer::control(const std::string& json) const
{
    request("/__control", &json);
}

std::string HttpTestServer::requestLog() const
{
    return request("/__log", nullptr);
}

std::vector<std::string> HttpTestServer::requestLines() const
{
    std::vector<std::string> lines;
    std::istringstream log(requestLog());
    // getline drops the line ends, and a final newline adds no empty entry; an empty log gives an
    // empty list.
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

std::string HttpTestServer::request(const std::string& path, const std::string* postBody) const
{
    CurlHandle curl = newCurl();
    const std::string url = baseUrl() + path;
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    // Keeps proxy settings in the environment from diverting requests meant for the local server.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // The harness's own control channel; tests of TLS verification use their own client.
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
    // A null postBody makes this a GET, while an empty one is still a POST. Curl does not copy the
    // body, so it must live until the transfer ends; the explicit size lets it contain zero bytes.
    if (postBody) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, postBody->c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
    }
    const CURLcode result = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Curl counts an HTTP error status as a successful transfer, so the status is checked
    // separately. The body goes into the message to show the server's own explanation.
    if (result != CURLE_OK || status != 200)
        throw std::runtime_error(url + " failed: " + curl_easy_strerror(result) + ", status " +
                                 std::to_string(status) + ": " + body);
    return body;
}

} // namespace TestSupport
