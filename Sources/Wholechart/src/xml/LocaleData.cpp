/*
 * Reads a package's texts from a parsed answer and converts them from UTF-8 to QString, refusing
 * bytes that do not decode. The name has to be there, while description and release date may be
 * absent, though a present one with bad bytes still throws.
 */
#include "xml/LocaleData.h"

#include "xml/TreePath.h"

#include <boost/property_tree/ptree.hpp>

#include <QTextCodec>

#include <stdexcept>

namespace xml {
namespace {

QString FromUtf8Strict(const std::string& text, const std::string& path)
{
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString result =
        QTextCodec::codecForName("UTF-8")->toUnicode(text.data(), static_cast<int>(text.size()), &state);
    // Bad sequences count as invalid; one cut off at the end of the text, such as a lone 0xC3,
    // shows up only as remaining.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        throw std::runtime_error("text is not UTF-8 at " + path);
    return result;
}

std::optional<QString> OptionalWide(const boost::property_tree::ptree& tree, const std::string& path)
{
    const auto text = TreePath::OptionalText(tree, path);
    if (!text)
        return std::nullopt;
    return FromUtf8Strict(*text, path);
}

} // namespace

LocaleData LocaleData::FromTree(const boost::property_tree::ptree& root)
{
    // The data may stand under a "locales" element or directly at the top.
    const std::string prefix = TreePath::Find(root, "locales") ? "locales." : "";
    LocaleData result;
    result.name = FromUtf8Strict(TreePath::RequiredText(root, prefix + "localedata.name"), "localedata.name");
    result.description = OptionalWide(root, prefix + "localedata.description");
    result.releaseDate = OptionalWide(root, prefix + "localedata.releasedate");
    return result;
}

} // namespace xml
