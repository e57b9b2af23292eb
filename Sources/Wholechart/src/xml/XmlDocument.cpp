#include "xml/XmlDocument.h"

#include "xml/XmlParser.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cstring>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <vector>

namespace xml {
namespace {

// Position just after the first occurrence of token at or after from; size when there is none.
std::size_t After(const char* data, std::size_t size, std::size_t from, const char* token)
{
    const std::size_t length = std::strlen(token);
    for (std::size_t i = from; i + length <= size; ++i) {
        if (std::memcmp(data + i, token, length) == 0)
            return i + length;
    }
    return size;
}

bool StartsWith(const char* data, std::size_t size, std::size_t at, const char* token)
{
    const std::size_t length = std::strlen(token);
    return at + length <= size && std::memcmp(data + at, token, length) == 0;
}

// End of a tag that starts at from ("<"), quotes respected; size when it does not end.
std::size_t TagEnd(const char* data, std::size_t size, std::size_t from)
{
    char quote = 0;
    for (std::size_t i = from + 1; i < size; ++i) {
        const char c = data[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return size;
}

// End of a declaration such as <!DOCTYPE x [ ... ]>, brackets and quotes respected.
std::size_t DeclarationEnd(const char* data, std::size_t size, std::size_t from)
{
    int brackets = 0;
    char quote = 0;
    for (std::size_t i = from + 2; i < size; ++i) {
        const char c = data[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return size;
}

} // namespace

int XmlDocument::Depth(const char* data, std::size_t size, int limit)
{
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        if (StartsWith(data, size, i, "<!--")) {
            i = After(data, size, i + 4, "-->");
        } else if (StartsWith(data, size, i, "<![CDATA[")) {
            i = After(data, size, i + 9, "]]>");
        } else if (StartsWith(data, size, i, "<?")) {
            i = After(data, size, i + 2, "?>");
        } else if (StartsWith(data, size, i, "<!")) {
            i = DeclarationEnd(data, size, i);
        } else if (StartsWith(data, size, i, "</")) {
            --depth;
            i = TagEnd(data, size, i) + 1;
        } else {
            const std::size_t end = TagEnd(data, size, i);
            if (end >= size || data[end - 1] != '/') {
                deepest = std::max(deepest, ++depth);
                if (deepest > limit)
                    return deepest;
            }
            i = end + 1;
        }
    }
    return deepest;
}

boost::property_tree::ptree XmlDocument::FromBytes(const char* data, std::size_t size)
{
    if (size > kMaxBytes)
        throw std::runtime_error("document of " + std::to_string(size) + " bytes exceeds the limit of " +
                                 std::to_string(kMaxBytes));
    if (!data && size > 0)
        throw std::runtime_error("no data");
    if (!data)
        data = "";
    if (Depth(data, size, kMaxDepth) > kMaxDepth)
        throw std::runtime_error("document nests elements deeper than " + std::to_string(kMaxDepth));
    XmlParserBase::StreamBuffer buffer(data, size);
    std::istream stream(&buffer);
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(stream, tree);
    return tree;
}

boost::property_tree::ptree XmlDocument::FromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open file");
    std::vector<char> bytes;
    char block[65536];
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + file.gcount());
        if (bytes.size() > kMaxBytes)
            throw std::runtime_error("file exceeds the limit of " + std::to_string(kMaxBytes) + " bytes");
    }
    if (file.bad())
        throw std::runtime_error("cannot read file");
    return FromBytes(bytes.data(), bytes.size());
}

} // namespace xml
