#pragma once

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <string>

namespace xml {

// Loads the documents of the full-map service and of the stick into a property tree (without
// flags: texts are kept exactly). Both sources lie outside this program, so a document is
// refused before parsing when it is larger than kMaxBytes or nests elements deeper than
// kMaxDepth; the parser would otherwise use memory and stack without bound.
// Every failure is a std::exception (std::runtime_error or the property tree's own errors).
class XmlDocument
{
public:
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    static boost::property_tree::ptree FromBytes(const char* data, std::size_t size);
    static boost::property_tree::ptree FromFile(const std::string& path);

    // The deepest element nesting of a document, counted without parsing it; stops counting (and
    // answers more than limit) as soon as limit is exceeded.
    static int Depth(const char* data, std::size_t size, int limit);
};

} // namespace xml
