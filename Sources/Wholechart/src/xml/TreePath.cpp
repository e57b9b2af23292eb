/*
 * Looks up nodes by dotted path and reads their text or number. The other methods all rest on Find
 * and differ in what absence means: an exception for the required forms, an empty optional for the
 * optional one.
 */
#include "xml/TreePath.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace xml {

const TreePath::Tree* TreePath::Find(const Tree& tree, const std::string& path)
{
    const Tree* node = &tree;
    std::size_t start = 0;
    // For "a.b" the steps start at 0 and 2, and the next start, 4, ends the loop. There is no
    // backtracking: if the first "a" has no "b", the result is null even when a second "a" has
    // one.
    while (node && start <= path.size()) {
        std::size_t end = path.find('.', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        const Tree* next = nullptr;
        for (const auto& child : *node) {
            if (child.first == name) {
                next = &child.second;
                break;
            }
        }
        node = next;
        start = end + 1;
    }
    return node;
}

const TreePath::Tree& TreePath::Required(const Tree& tree, const std::string& path)
{
    const Tree* node = Find(tree, path);
    if (!node)
        throw std::runtime_error("missing element: " + path);
    return *node;
}

std::string TreePath::RequiredText(const Tree& tree, const std::string& path)
{
    // An element that is present but empty gives an empty text, not an exception.
    return Required(tree, path).data();
}

std::optional<std::string> TreePath::OptionalText(const Tree& tree, const std::string& path)
{
    const Tree* node = Find(tree, path);
    if (!node)
        return std::nullopt;
    return node->data();
}

std::int64_t TreePath::RequiredInt64(const Tree& tree, const std::string& path)
{
    const std::string text = RequiredText(tree, path);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    const auto read = static_cast<std::size_t>(end - begin);
    // " 42 " stops at index 3 with only a blank left and passes; "42x" stops at 2 on the "x" and
    // throws.
    const bool onlyBlanksAfter = text.find_first_not_of(" \t\r\n", read) == std::string::npos;
    if (read == 0 || errno == ERANGE || !onlyBlanksAfter || text.find_first_not_of(" \t\r\n") >= read)
        throw std::runtime_error("not a 64-bit number at " + path + ": " + text);
    return value;
}

} // namespace xml
