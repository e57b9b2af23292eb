/*
 * Reads the archive's address, checksum and checksum type from a parsed answer; the type is an
 * attribute of the checksum element, and any of the three missing throws.
 */
#include "xml/DownloadInfo.h"

#include "xml/TreePath.h"

#include <boost/property_tree/ptree.hpp>

namespace xml {

DownloadInfo DownloadInfo::FromTree(const boost::property_tree::ptree& root)
{
    const auto& archive = TreePath::Required(root, "downloadinfo.mainArchive.archive");
    return DownloadInfo{Archive{TreePath::RequiredText(archive, "url"),
                                TreePath::RequiredText(archive, "checksum"),
                                TreePath::RequiredText(archive, "checksum.<xmlattr>.type")}};
}

} // namespace xml
