#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

namespace xml {

// The service's answer to "/package/allrelated": the ids of the packages related to one package.
struct RelatedPackages
{
    std::vector<std::string> packageIds; // in document order, empty ids kept

    static RelatedPackages FromTree(const boost::property_tree::ptree& root);
};

} // namespace xml
