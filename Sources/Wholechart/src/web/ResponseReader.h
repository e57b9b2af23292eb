#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace web {

// One HTTP/1.1 answer, read from the bytes of a connection as they come, with every part bounded:
// the head (status line and header fields) by its size and by its number of fields, the body by
// its size. Bodies of a given length, chunked bodies and bodies that end with the connection are
// read; interim (1xx) answers are passed over. An answer that breaks a bound or the protocol is a
// std::runtime_error as soon as the offending bytes arrive, whatever else is still to come.
//
// Used by one thread at a time.
class ResponseReader
{
public:
    struct Limits
    {
        std::size_t headBytes = 32 * 1024;
        std::size_t headerFields = 100;
        std::uint64_t bodyBytes = 4 * 1024 * 1024;
    };

    explicit ResponseReader(const Limits& limits);
    ~ResponseReader();
    ResponseReader(const ResponseReader&) = delete;
    ResponseReader& operator=(const ResponseReader&) = delete;

    // Takes the next bytes of the connection; true once the answer is complete (what follows it
    // is not read).
    bool Add(const char* data, std::size_t size);
    // The connection has ended: true when that completes the answer (a body without a length);
    // throws when the answer is cut short.
    bool End();

    bool IsComplete() const;
    // The status of the final answer; 0 until its head has been read.
    int Status() const;
    QByteArray Body() const;

private:
    class State;
    std::unique_ptr<State> iState;
};

} // namespace web
