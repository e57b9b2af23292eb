#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace xml {

// Content metadata: the document that the head unit writes onto the stick and that the service
// answers for "/package/metadata". It describes either a group (the installed map) or a package.
struct CptMetadata
{
    using Tree = boost::property_tree::ptree;

    // The map item of a group (the first "tns:item" of the map supplier).
    struct Item
    {
        std::string region;
        std::optional<std::string> sourceDatabaseIdentifier;
        std::optional<std::string> sourceDatabaseVersion;
        std::string databaseModelVersion;
        std::string ndsMapLineId;
        std::string releaseCycle;

        static Item FromTree(const Tree& item);
    };

    struct Group
    {
        std::string identifier;
        std::string targetProduct;
        std::string targetCustomer;
        std::string version;
        Item item; // all texts empty when the group has no map item

        static Group FromTree(const Tree& group);
    };

    struct Package
    {
        std::string identifier;
        std::string targetProduct;
        std::string targetCustomer;
        std::string version;
        std::int64_t unpackedSize = 0;
        Group group;

        static Package FromTree(const Tree& package);
    };

    struct VersionMetadata
    {
        // The metadata of a published version of this application.
        struct ContentUpdateApplication
        {
            std::string version;
            std::string platform;
            std::string installation;
            std::string identifier; // with "P" as its second character

            static ContentUpdateApplication FromTree(const Tree& root);
        };
    };

    std::variant<Group, Package> content;

    static CptMetadata FromTree(const Tree& root);

    // A group identifier as the id of its package: the second character becomes "P" (identifiers
    // of one character stay as they are).
    static std::string PackageIdOf(std::string identifier);
};

} // namespace xml
