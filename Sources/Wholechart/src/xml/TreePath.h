#pragma once

#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <string>

namespace xml {

// Paths through a property tree in its own notation ("tns:item.<xmlattr>.supplier"): element
// names joined by "."; at each step the first child of that name in document order is taken.
class TreePath
{
public:
    using Tree = boost::property_tree::ptree;

    // The node at path, or null.
    static const Tree* Find(const Tree& tree, const std::string& path);
    // The node at path; throws std::runtime_error("missing element: <path>") when absent.
    static const Tree& Required(const Tree& tree, const std::string& path);
    static std::string RequiredText(const Tree& tree, const std::string& path);
    static std::optional<std::string> OptionalText(const Tree& tree, const std::string& path);
    // A decimal signed 64-bit number (surrounding blanks allowed); throws when it does not read.
    static std::int64_t RequiredInt64(const Tree& tree, const std::string& path);
};

} // namespace xml
