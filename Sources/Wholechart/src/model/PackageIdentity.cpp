/*
 * Flattens parsed content metadata into strings that the download client can compare and store.
 * Assign takes either a package or a bare group, then reads the map fields from the group's item,
 * which both have. ResetRequired and IsComplete work on the same five fields, so a reset identity
 * stays incomplete until all five are filled again.
 */
#include "model/PackageIdentity.h"

#include "model/ProductNames.h"
#include "xml/CptMetadata.h"

#include <QStringList>

namespace NWholechart {
namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

void PackageIdentity::Assign(const xml::CptMetadata& metadata)
{
    const xml::CptMetadata::Group* group = nullptr;
    if (const auto* package = std::get_if<xml::CptMetadata::Package>(&metadata.content)) {
        packageId = Text(package->identifier);
        targetProduct = Text(package->targetProduct);
        targetCustomer = Text(package->targetCustomer);
        packageVersion = Text(package->version);
        sizeInBytes = package->unpackedSize;
        group = &package->group;
    } else {
        group = &std::get<xml::CptMetadata::Group>(metadata.content);
        packageId = Text(xml::CptMetadata::PackageIdOf(group->identifier));
        targetProduct = Text(group->targetProduct);
        targetCustomer = Text(group->targetCustomer);
        packageVersion = Text(group->version);
        // A bare group gives no unpacked size, so a size left from an earlier Assign is
        // overwritten with 0.
        sizeInBytes = 0;
    }

    const xml::CptMetadata::Item& item = group->item;
    // productName picks the version source here and the name suffix below, hence it has to be set
    // before Assign.
    const bool secondGeneration = productName == ProductNames::kSecondGeneration;
    region = Text(item.region);
    releaseCycle = Text(item.releaseCycle);
    version =
        secondGeneration && item.sourceDatabaseVersion ? Text(*item.sourceDatabaseVersion) : releaseCycle;
    databaseModelVersion = Text(item.databaseModelVersion);
    baselineId = Text(item.ndsMapLineId);

    if (item.sourceDatabaseIdentifier) {
        databaseName = Text(*item.sourceDatabaseIdentifier);
    } else {
        // Order matters, and an empty part still leaves its underscore. With "ZEPH21", A, B, 5, 2,
        // EU and package version 7.0.0 the name is "ZEPH21_A_B_5_2_EU_7.0.0"; "ZEPH" would end at
        // EU.
        QStringList parts{productName, targetProduct, targetCustomer, version, databaseModelVersion, region};
        if (secondGeneration && !packageVersion.isEmpty())
            parts << packageVersion;
        databaseName = parts.join('_');
    }
}

void PackageIdentity::ResetRequired()
{
    targetProduct.clear();
    targetCustomer.clear();
    region.clear();
    version.clear();
    databaseModelVersion.clear();
}

bool PackageIdentity::IsComplete() const
{
    return !targetProduct.isEmpty() && !targetCustomer.isEmpty() && !region.isEmpty() && !version.isEmpty() &&
           !databaseModelVersion.isEmpty();
}

} // namespace NWholechart
