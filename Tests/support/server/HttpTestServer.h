#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// Runs one of the python servers of Tests/servers on a free port of 127.0.0.1 for as long as the
// object lives; the destructor stops the server and waits for it. A server outlives no test process
// that crashes: it exits when the pipe on its standard input closes.
//
//   HttpTestServer server("update_server.py", {"--root", mirror, "--key", key});
//   server.control(R"({"drop_after": 1000})");
//   fetch(server.baseUrl() + "/updates?key=" + key + "&uri=a/b.nup");
//
// Not thread-safe; control() and requestLog() talk to the server over HTTP through libcurl.
class HttpTestServer
{
public:
    // script: a file name in Tests/servers or an absolute path; args follow it on the command
    // line ("--port 0" comes first). Throws std::runtime_error when the server has not reported
    // its port within 10 s.
    explicit HttpTestServer(const std::string& script, const std::vector<std::string>& args = {});
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return iPort; }
    // "http://127.0.0.1:<port>", or https when the server was started with --tls.
    std::string baseUrl() const;

    // Sets fault switches for the following requests (POST /__control), for example
    // R"({"status": 503, "times": 1})"; throws std::runtime_error unless the server accepts them.
    void control(const std::string& json) const;
    // The request log (GET /__log): "<method> <path with keys hidden> <range or -> <status>" a line.
    std::string requestLog() const;
    std::vector<std::string> requestLines() const;

    // The folder of the server scripts.
    static std::string scriptsFolder();

private:
    std::string request(const std::string& path, const std::string* postBody) const;
    void stop();

    pid_t iPid = -1;
    int iOutput = -1; // the server's standard output
    int iInput = -1;  // the server's standard input: closed, the server exits
    int iPort = 0;
    bool iTls = false;
};

} // namespace TestSupport
