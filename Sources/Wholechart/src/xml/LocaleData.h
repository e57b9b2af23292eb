#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <QString>

#include <optional>

namespace xml {

// The service's answer to "/package/localedata": a package's name (and more) in one language.
// The texts are UTF-8 in the document; one that is not fails the reading.
struct LocaleData
{
    QString name;
    std::optional<QString> description;
    std::optional<QString> releaseDate;

    static LocaleData FromTree(const boost::property_tree::ptree& root);
};

} // namespace xml
