#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <optional>
#include <string>

namespace xml {

// The service's answer to "/package/downloadinfo": where the map archive lies and its checksum.
struct DownloadInfo
{
    struct Archive
    {
        std::string url;
        std::string checksum;
        std::string checksumType; // "MD5" for a usable answer
    };

    std::optional<Archive> archive; // present whenever the document was read

    static DownloadInfo FromTree(const boost::property_tree::ptree& root);
};

} // namespace xml
