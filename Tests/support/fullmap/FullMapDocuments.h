#pragma once

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// The XML documents of the full-map service and of the stick's content metadata, as the tests'
// service (Tests/servers/fullmap_server.py) serves them and a head unit writes them.
class FullMapDocuments
{
public:
    struct Item
    {
        std::string supplier = "Veltor";
        std::string type = "tns:ContentMapNDSItemType";
        std::string region = "NAM";
        std::optional<std::string> sourceDatabaseIdentifier;
        std::optional<std::string> sourceDatabaseVersion;
        std::string databaseModelVersion = "2.4.6";
        std::string ndsMapLineId = "LINE-2019";
        std::string releaseCycle = "2020.03";
    };

    struct Group
    {
        std::string identifier = "CG-VL-ZEPH.NAM.NDS-1.0.0";
        std::string targetProduct = "ZEPH";
        std::string targetCustomer = "VELTOR";
        std::string version = "1.0.0";
        std::vector<Item> items = {Item{}};
    };

    struct Package
    {
        std::string identifier = "CP-VL-ZEPH.NAM.NDS-2.0.0";
        std::string targetProduct = "ZEPH";
        std::string targetCustomer = "VELTOR";
        std::string version = "2.0.0";
        std::string unpackedSize = "7500000000";
        Group group;
    };

    // Content metadata describing a group (the stick) or a package (the service's metadata).
    static std::string ContentMetadata(const Group& group);
    static std::string ContentMetadata(const Package& package);
    // A content metadata document whose tns:metadata holds neither form.
    static std::string EmptyContentMetadata();

    static std::string RelatedPackages(const std::vector<std::string>& ids);
    static std::string DownloadInfo(const std::string& url, const std::string& checksum,
                                    const std::optional<std::string>& checksumType = std::string("MD5"));
    // wrapped: inside a top element "locales".
    static std::string LocaleData(const std::string& name, const std::optional<std::string>& description,
                                  const std::optional<std::string>& releaseDate, bool wrapped = false);
    static std::string ApplicationMetadata(const std::string& identifier, const std::string& version,
                                           const std::string& platform, const std::string& installation);

    // A hostile document: depth elements opened one inside the other behind a declaration that a
    // lenient reader ends at its first ">" while a scanner that honours quotes reads on to the end
    // ("<!X '>"). 3 bytes a level.
    static std::string NestedBehindDeclaration(int depth, const std::string& declaration = "<!X '>");
};

} // namespace TestSupport
