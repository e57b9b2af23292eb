#include "web/ResponseReader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/vector_body.hpp>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace web {
namespace {

namespace http = boost::beast::http;
using Parser = http::response_parser<http::vector_body<char>>;

} // namespace

// Beast's parser reads the answer; it bounds the head's bytes and the body's, we its fields.
// Bytes that it has not taken yet (an unfinished head, an unfinished chunk line) wait in iPending.
class ResponseReader::State
{
public:
    explicit State(const Limits& limits) : iLimits(limits) { NewParser(); }

    bool Add(const char* data, std::size_t size)
    {
        if (iComplete)
            return true;
        iPending.append(data, size);
        while (!iPending.empty() && !iComplete) {
            boost::system::error_code error;
            const std::size_t used =
                iParser->put(boost::asio::buffer(iPending.data(), iPending.size()), error);
            iPending.erase(0, used);
            if (iParser->is_header_done())
                CheckHead(); // the status counts also when the body is refused
            if (error && error != http::error::need_more)
                throw std::runtime_error("malformed answer: " + error.message());
            if (iParser->is_done())
                Finish();
            else if (used == 0)
                break;
        }
        return iComplete;
    }

    bool End()
    {
        if (iComplete)
            return true;
        if (!iParser->is_header_done())
            throw std::runtime_error("the connection ended within the answer's head");
        boost::system::error_code error;
        iParser->put_eof(error);
        if (error)
            throw std::runtime_error("the connection ended before the whole answer: " + error.message());
        Finish();
        return iComplete;
    }

    bool IsComplete() const { return iComplete; }
    int Status() const { return iStatus; }

    QByteArray Body() const
    {
        const std::vector<char>& body = iParser->get().body();
        return QByteArray(body.data(), static_cast<int>(body.size()));
    }

private:
    void NewParser()
    {
        iParser.emplace();
        iParser->header_limit(static_cast<std::uint32_t>(iLimits.headBytes));
        iParser->body_limit(iLimits.bodyBytes);
        // Not eager: the parser of this Boost loses an error of the head (a body beyond the limit)
        // when it reads on into the body in the same call; Add's loop takes one step at a time.
        iHeadChecked = false;
    }

    void CheckHead()
    {
        if (iHeadChecked)
            return;
        iHeadChecked = true;
        const auto& head = iParser->get();
        const auto fields = static_cast<std::size_t>(std::distance(head.begin(), head.end()));
        if (fields > iLimits.headerFields)
            throw std::runtime_error("the answer has " + std::to_string(fields) +
                                     " header fields, more than " + std::to_string(iLimits.headerFields));
        const int status = head.result_int();
        if (status < 100 || status >= 200)
            iStatus = status;
    }

    void Finish()
    {
        const int status = iParser->get().result_int();
        if (status >= 100 && status < 200) {
            if (status == 101)
                throw std::runtime_error("the server switched protocols");
            NewParser(); // an interim answer: the final one follows
            return;
        }
        iComplete = true;
    }

    const Limits iLimits;
    std::optional<Parser> iParser;
    std::string iPending;
    bool iHeadChecked = false;
    bool iComplete = false;
    int iStatus = 0;
};

ResponseReader::ResponseReader(const Limits& limits) : iState(std::make_unique<State>(limits)) {}

ResponseReader::~ResponseReader() = default;

bool ResponseReader::Add(const char* data, std::size_t size)
{
    return iState->Add(data, size);
}

bool ResponseReader::End()
{
    return iState->End();
}

bool ResponseReader::IsComplete() const
{
    return iState->IsComplete();
}

int ResponseReader::Status() const
{
    return iState->Status();
}

QByteArray ResponseReader::Body() const
{
    return iState->Body();
}

} // namespace web
