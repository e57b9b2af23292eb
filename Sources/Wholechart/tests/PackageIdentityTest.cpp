#include "model/PackageIdentity.h"
#include "model/ProductNames.h"
#include "xml/CptMetadata.h"
#include "xml/XmlParser.h"

#include "FullMapDocuments.h"

#include <gtest/gtest.h>

using NWholechart::PackageIdentity;
using TestSupport::FullMapDocuments;

namespace {

PackageIdentity Convert(const std::string& document, const QString& productName)
{
    const auto metadata = xml::XmlParser<xml::CptMetadata>().Parse(document.data(), document.size());
    EXPECT_NE(metadata, nullptr);
    PackageIdentity identity;
    identity.productName = productName;
    if (metadata)
        identity.Assign(*metadata);
    return identity;
}

TEST(PackageIdentity, FromAGroup)
{
    const PackageIdentity identity =
        Convert(FullMapDocuments::ContentMetadata(FullMapDocuments::Group{}), "ZEPH");
    EXPECT_EQ(identity.packageId, "CP-VL-ZEPH.NAM.NDS-1.0.0"); // G became P
    EXPECT_EQ(identity.targetProduct, "ZEPH");
    EXPECT_EQ(identity.targetCustomer, "VELTOR");
    EXPECT_EQ(identity.packageVersion, "1.0.0");
    EXPECT_EQ(identity.sizeInBytes, 0);
    EXPECT_EQ(identity.region, "NAM");
    EXPECT_EQ(identity.releaseCycle, "2020.03");
    EXPECT_EQ(identity.version, "2020.03");
    EXPECT_EQ(identity.databaseModelVersion, "2.4.6");
    EXPECT_EQ(identity.baselineId, "LINE-2019");
    EXPECT_EQ(identity.databaseName, "ZEPH_ZEPH_VELTOR_2020.03_2.4.6_NAM");
    EXPECT_TRUE(identity.IsComplete());
}

TEST(PackageIdentity, FromAPackage)
{
    const PackageIdentity identity =
        Convert(FullMapDocuments::ContentMetadata(FullMapDocuments::Package{}), "ZEPH");
    EXPECT_EQ(identity.packageId, "CP-VL-ZEPH.NAM.NDS-2.0.0");
    EXPECT_EQ(identity.packageVersion, "2.0.0");
    EXPECT_EQ(identity.sizeInBytes, 7500000000LL);
    EXPECT_EQ(identity.region, "NAM");
}

struct DatabaseCase
{
    const char* label;
    friend void PrintTo(const DatabaseCase& c, std::ostream* out) { *out << c.label; }
    QString productName;
    std::optional<std::string> sourceIdentifier;
    std::optional<std::string> sourceVersion;
    std::string groupVersion;
    QString version;
    QString databaseName;
};

class DatabaseNames : public testing::TestWithParam<DatabaseCase>
{};

TEST_P(DatabaseNames, FollowTheGenerationAndTheSourceDatabase)
{
    const DatabaseCase& c = GetParam();
    FullMapDocuments::Group group;
    group.version = c.groupVersion;
    group.items[0].sourceDatabaseIdentifier = c.sourceIdentifier;
    group.items[0].sourceDatabaseVersion = c.sourceVersion;
    const PackageIdentity identity = Convert(FullMapDocuments::ContentMetadata(group), c.productName);
    EXPECT_EQ(identity.version, c.version);
    EXPECT_EQ(identity.databaseName, c.databaseName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DatabaseNames,
    testing::Values(DatabaseCase{"first_generation", "ZEPH", std::nullopt, "2021.01", "1.0.0", "2020.03",
                                 "ZEPH_ZEPH_VELTOR_2020.03_2.4.6_NAM"},
                    DatabaseCase{"second_without_source_version", "ZEPH21", std::nullopt, std::nullopt,
                                 "1.0.0", "2020.03", "ZEPH21_ZEPH_VELTOR_2020.03_2.4.6_NAM_1.0.0"},
                    DatabaseCase{"second_with_source_version", "ZEPH21", std::nullopt, "2021.01", "1.0.0",
                                 "2021.01", "ZEPH21_ZEPH_VELTOR_2021.01_2.4.6_NAM_1.0.0"},
                    DatabaseCase{"second_without_package_version", "ZEPH21", std::nullopt, std::nullopt, "",
                                 "2020.03", "ZEPH21_ZEPH_VELTOR_2020.03_2.4.6_NAM"},
                    DatabaseCase{"source_identifier_wins", "ZEPH21", "SOURCE_DB", "2021.01", "1.0.0",
                                 "2021.01", "SOURCE_DB"}),
    [](const testing::TestParamInfo<DatabaseCase>& info) { return std::string(info.param.label); });

TEST(PackageIdentity, IdentifiersOfOneCharacterStay)
{
    FullMapDocuments::Group group;
    group.identifier = "G";
    EXPECT_EQ(Convert(FullMapDocuments::ContentMetadata(group), "ZEPH").packageId, "G");
    group.identifier = "XGX";
    EXPECT_EQ(Convert(FullMapDocuments::ContentMetadata(group), "ZEPH").packageId, "XPX");
}

TEST(PackageIdentity, EmptyMetadataIsIncompleteAndResetEmptiesTheRequiredFields)
{
    EXPECT_FALSE(Convert(FullMapDocuments::EmptyContentMetadata(), "ZEPH").IsComplete());
    PackageIdentity identity = Convert(FullMapDocuments::ContentMetadata(FullMapDocuments::Group{}), "ZEPH");
    identity.ResetRequired();
    EXPECT_FALSE(identity.IsComplete());
    EXPECT_TRUE(identity.region.isEmpty() && identity.version.isEmpty() && identity.targetProduct.isEmpty() &&
                identity.targetCustomer.isEmpty() && identity.databaseModelVersion.isEmpty());
    EXPECT_FALSE(identity.baselineId.isEmpty()); // not one of the five
    EXPECT_FALSE(identity.packageId.isEmpty());
}

TEST(ProductNames, ByIndex)
{
    EXPECT_EQ(NWholechart::ProductNames::Of(0), "ZEPH");
    EXPECT_EQ(NWholechart::ProductNames::Of(1), "ZEPH21");
    EXPECT_TRUE(NWholechart::ProductNames::Of(2).isEmpty());
    EXPECT_TRUE(NWholechart::ProductNames::Of(-1).isEmpty());
}

} // namespace
