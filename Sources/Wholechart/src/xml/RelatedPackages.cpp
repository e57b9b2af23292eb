/*
 * Collects the text of the "packageId" children of the top "list" element, skipping other
 * children; an empty list gives no ids, a missing one throws.
 */
#include "xml/RelatedPackages.h"

#include "xml/TreePath.h"

#include <boost/property_tree/ptree.hpp>

namespace xml {

RelatedPackages RelatedPackages::FromTree(const boost::property_tree::ptree& root)
{
    RelatedPackages result;
    for (const auto& child : TreePath::Required(root, "list")) {
        if (child.first == "packageId")
            result.packageIds.push_back(child.second.data());
    }
    return result;
}

} // namespace xml
