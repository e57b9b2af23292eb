/*
 * Turns a parsed metadata tree into plain structs, top down: the document reader picks package or
 * group, a package reads its nested group, and a group looks for its map item. Lookups go through
 * TreePath, so a missing required element or attribute throws and no half-filled result comes
 * back. The application's own metadata takes a separate, fixed path to a single item.
 */
#include "xml/CptMetadata.h"

#include "xml/TreePath.h"

#include <boost/property_tree/ptree.hpp>

namespace xml {
namespace {

constexpr const char* kMapSupplier = "Veltor";
constexpr const char* kMapItemType = "tns:ContentMapNDSItemType";

struct Identity
{
    std::string identifier, targetProduct, targetCustomer, version;
};

Identity ReadIdentity(const CptMetadata::Tree& node)
{
    // The values fill the struct by position, so their order has to follow the order of the fields
    // in Identity.
    return {TreePath::RequiredText(node, "<xmlattr>.identifier"),
            TreePath::RequiredText(node, "<xmlattr>.targetProduct"),
            TreePath::RequiredText(node, "<xmlattr>.targetCustomer"),
            TreePath::RequiredText(node, "<xmlattr>.version")};
}

} // namespace

CptMetadata::Item CptMetadata::Item::FromTree(const Tree& item)
{
    Item result;
    result.region = TreePath::RequiredText(item, "tns:region");
    // The source database may be absent, which leaves this and the version empty instead of
    // failing the item.
    result.sourceDatabaseIdentifier = TreePath::OptionalText(item, "tns:sourceDatabase.<xmlattr>.identifier");
    result.sourceDatabaseVersion = TreePath::OptionalText(item, "tns:sourceDatabase.<xmlattr>.version");
    result.databaseModelVersion = TreePath::RequiredText(item, "tns:databaseModelVersion");
    result.releaseCycle = TreePath::RequiredText(item, "tns:releaseCycle");
    result.ndsMapLineId = TreePath::RequiredText(item, "tns:ndsMapLineId");
    return result;
}

CptMetadata::Group CptMetadata::Group::FromTree(const Tree& group)
{
    const Identity identity = ReadIdentity(group);
    Group result{identity.identifier, identity.targetProduct, identity.targetCustomer, identity.version, {}};
    // Both attributes are required of each item visited, so one that lacks them throws even when
    // it is not the map item. The search stops at the first match, and items after it are not
    // looked at.
    for (const auto& child : group) {
        if (child.first != "tns:item")
            continue;
        const std::string supplier = TreePath::RequiredText(child.second, "<xmlattr>.supplier");
        const std::string type = TreePath::RequiredText(child.second, "<xmlattr>.xsi:type");
        if (supplier == kMapSupplier && type == kMapItemType) {
            result.item = Item::FromTree(child.second);
            break;
        }
    }
    return result;
}

CptMetadata::Package CptMetadata::Package::FromTree(const Tree& package)
{
    const Identity identity = ReadIdentity(package);
    Package result;
    result.identifier = identity.identifier;
    result.targetProduct = identity.targetProduct;
    result.targetCustomer = identity.targetCustomer;
    result.version = identity.version;
    result.unpackedSize = TreePath::RequiredInt64(package, "tns:packageUnpackedSizeInBytes");
    result.group = Group::FromTree(TreePath::Required(package, "tns:group"));
    return result;
}

CptMetadata::VersionMetadata::ContentUpdateApplication
CptMetadata::VersionMetadata::ContentUpdateApplication::FromTree(const Tree& root)
{
    // Each step takes the first child of its name, so only the first item of the group is read,
    // without a check of its supplier or type.
    const Tree& item = TreePath::Required(root, "tns:metadata.tns:package.tns:group.tns:item");
    ContentUpdateApplication result;
    result.version = TreePath::RequiredText(item, "<xmlattr>.version");
    result.platform = TreePath::RequiredText(item, "tns:platform");
    result.installation = TreePath::RequiredText(item, "tns:installation");
    result.identifier = PackageIdOf(TreePath::RequiredText(item, "<xmlattr>.identifier"));
    return result;
}

CptMetadata CptMetadata::FromTree(const Tree& root)
{
    const Tree& metadata = TreePath::Required(root, "tns:metadata");
    // A package wins when both elements are present.
    if (const Tree* package = TreePath::Find(metadata, "tns:package"))
        return CptMetadata{Package::FromTree(*package)};
    if (const Tree* group = TreePath::Find(metadata, "tns:group"))
        return CptMetadata{Group::FromTree(*group)};
    // Metadata with neither element gives a group with empty texts, whereas a document without
    // "tns:metadata" has already thrown above.
    return CptMetadata{Group{}};
}

std::string CptMetadata::PackageIdOf(std::string identifier)
{
    // The check keeps the write within the text: "AG12" becomes "AP12", while "" and "A" come back
    // unchanged.
    if (identifier.size() > 1)
        identifier[1] = 'P';
    return identifier;
}

} // namespace xml
