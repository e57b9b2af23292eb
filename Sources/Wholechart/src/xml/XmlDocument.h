#pragma once

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <string>

namespace xml {

// Loads the documents of the full-map service and of the stick into a property tree laid out as
// the property tree's own XML reader lays it out without flags: element names as keys, attributes
// below "<xmlattr>", comments as "<xmlcomment>", an element's texts joined as its data, kept
// exactly, whitespace included; only runs of blanks between tags are dropped.
//
// Both sources lie outside this program, so the reading is bounded: a document larger than
// kMaxBytes is refused, and the reader (a pull parser that keeps its open elements on the heap)
// refuses an element nested deeper than kMaxDepth as it meets it. No check ahead of the parser
// decides this, so no document can take the parser's nesting past the limit, whatever
// declarations, comments or quotes come first.
// Every failure is a std::exception (std::runtime_error or the property tree's own errors).
class XmlDocument
{
public:
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    static boost::property_tree::ptree FromBytes(const char* data, std::size_t size);
    static boost::property_tree::ptree FromFile(const std::string& path);
};

} // namespace xml
