/*
 * Tests the XML readers that turn metadata files and service answers into records. Most tests pass
 * a document text through Read and look at the record; a document that cannot be used gives a null
 * pointer and not an exception, so null is the sign of failure throughout. One table holds
 * documents that every record type must refuse, and another holds content metadata with a single
 * thing spoiled. A further test compares the parsed tree itself with the one Boost's own reader
 * builds.
 */
#include "xml/CptMetadata.h"
#include "xml/DownloadInfo.h"
#include "xml/LocaleData.h"
#include "xml/RelatedPackages.h"
#include "xml/XmlParser.h"

#include "Files.h"
#include "FullMapDocuments.h"
#include "TempDir.h"

#include <Logger/LogCapture.h>

#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <gtest/gtest.h>

#include <sstream>

using TestSupport::FullMapDocuments;
using Application = xml::CptMetadata::VersionMetadata::ContentUpdateApplication;

namespace {

// Passes the length along with the bytes, so a document with NUL bytes inside reaches the parser
// whole.
template <typename Record> std::shared_ptr<Record> Read(const std::string& document)
{
    return xml::XmlParser<Record>().Parse(document.data(), document.size());
}

// Gives depth elements, each inside the one before: Nested(2) is "<e><e></e></e>". Wrapping the
// result in another element adds one level.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

// --- documents that no reader accepts ----------------------------------------------------------

struct BadDocument
{
    const char* label;
    friend void PrintTo(const BadDocument& c, std::ostream* out) { *out << c.label; }
    // A std::string and not a plain pointer, because one row has a NUL as its first byte.
    std::string document;
};

class BadDocuments : public testing::TestWithParam<BadDocument>
{};

TEST_P(BadDocuments, GiveNullAndOneLogLine)
{
    LogCapture log;
    const std::string& document = GetParam().document;
    EXPECT_EQ(Read<xml::CptMetadata>(document), nullptr);
    EXPECT_EQ(Read<xml::RelatedPackages>(document), nullptr);
    EXPECT_EQ(Read<xml::DownloadInfo>(document), nullptr);
    EXPECT_EQ(Read<xml::LocaleData>(document), nullptr);
    EXPECT_EQ(Read<Application>(document), nullptr);
    const auto lines = log.entries();
    // One entry for each of the five reads above; a reader added there raises this count.
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.tag, "XmlParser::Parse");
        EXPECT_TRUE(line.text.startsWith("failed to parse stream: ")) << line.text.toStdString();
    }
}

// The binary row gives its length of 7, since a string made from the pointer alone would end at
// the leading NUL and repeat the empty row. "too_deep_just" puts kMaxDepth levels inside <list>,
// which is one more than allowed, while the tree test below reads exactly kMaxDepth. "too_large"
// fills kMaxBytes with text alone, so the tags around it push the document over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDocuments,
    testing::Values(
        BadDocument{"empty", ""}, BadDocument{"not_xml", "this is not a document"},
        BadDocument{"unclosed", "<list><packageId>a</packageId>"},
        BadDocument{"unclosed_attribute", "<list a=\"x><packageId>a</packageId></list>"},
        BadDocument{"binary", std::string("\0\1\2<\xff\xfe>", 7)},
        BadDocument{"too_deep", "<list>" + Nested(100000) + "</list>"},
        // Nesting that a check ahead of the parser once missed: it read the quote
        // inside the declaration as the start of a text that never ends.
        BadDocument{"nesting_behind_a_bogus_declaration", FullMapDocuments::NestedBehindDeclaration(300000)},
        BadDocument{"nesting_behind_a_document_type_with_a_quote",
                    FullMapDocuments::NestedBehindDeclaration(300000, "<!DOCTYPE list '>")},
        BadDocument{"too_deep_just", "<list>" + Nested(xml::XmlDocument::kMaxDepth) + "</list>"},
        BadDocument{"too_large", "<list><packageId>" + std::string(xml::XmlDocument::kMaxBytes, 'a') +
                                     "</packageId></list>"}),
    [](const testing::TestParamInfo<BadDocument>& info) { return std::string(info.param.label); });

// A tree as text, every key and data in brackets.
std::string Text(const boost::property_tree::ptree& tree)
{
    std::ostringstream text;
    // Comparing texts instead of trees lets a failed check print both sides.
    boost::property_tree::write_info(text, tree);
    return text.str();
}

// The tree is the one the property tree's own reader makes of the same document.
TEST(XmlDocument, LaysOutTheTreeAsThePropertyTreeReaderDoes)
{
    // The handwritten document mixes text with child elements and adds comments, CDATA, a
    // processing instruction, entities and loose whitespace, the places where two readers are most
    // likely to differ. The last document has the greatest depth that is still accepted.
    const std::string documents[] = {
        FullMapDocuments::ContentMetadata(FullMapDocuments::Group{}),
        FullMapDocuments::ContentMetadata(FullMapDocuments::Package{}),
        FullMapDocuments::EmptyContentMetadata(),
        FullMapDocuments::RelatedPackages({"a", "", "b"}),
        FullMapDocuments::DownloadInfo("http://maps/x.tar?a=1&amp;b=2", "abc", "MD5"),
        FullMapDocuments::LocaleData(" Nordamerika \xC3\xBC ", "d", "2020", true),
        FullMapDocuments::ApplicationMetadata("CG-APP-2.10.0", "2.10.0", "WIN", "Optional"),
        "<?xml version=\"1.0\"?><!-- before --><a x=\"1\" y='&lt;/>'><!-- c <b> --> text &amp; more <b/>  "
        "<c><![CDATA[<e>]]></c>\n\t<d>  </d> tail <?pi x?></a>",
        Nested(xml::XmlDocument::kMaxDepth),
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        std::istringstream stream(document);
        boost::property_tree::ptree expected;
        // Read without flags, so comments and surrounding whitespace stay in the expected tree and
        // FromBytes has to keep them as well.
        boost::property_tree::read_xml(stream, expected);
        EXPECT_EQ(Text(xml::XmlDocument::FromBytes(document.data(), document.size())), Text(expected));
    }
}

// --- content metadata --------------------------------------------------------------------------

TEST(ContentMetadata, GroupFormTakesTheFirstMapItemOfTheSupplier)
{
    // The first two items each miss one condition, the supplier or the type. The last two meet
    // both and differ in region, so reading "THA" shows that the first match wins and that the
    // search does not simply take the first or last item.
    FullMapDocuments::Group group;
    FullMapDocuments::Item other;
    other.supplier = "Other";
    other.region = "EUR";
    FullMapDocuments::Item wrongType;
    wrongType.type = "tns:ContentVoiceItemType";
    wrongType.region = "VOI";
    FullMapDocuments::Item map;
    map.region = "THA";
    map.sourceDatabaseIdentifier = "DB-ID";
    FullMapDocuments::Item later;
    later.region = "LATER";
    group.items = {other, wrongType, map, later};
    const auto metadata = Read<xml::CptMetadata>(FullMapDocuments::ContentMetadata(group));
    ASSERT_NE(metadata, nullptr);
    // std::get throws if the record holds the package form, which fails the test, so this line
    // also checks which form was recognized.
    const auto& read = std::get<xml::CptMetadata::Group>(metadata->content);
    EXPECT_EQ(read.identifier, "CG-VL-ZEPH.NAM.NDS-1.0.0");
    EXPECT_EQ(read.targetProduct, "ZEPH");
    EXPECT_EQ(read.targetCustomer, "VELTOR");
    EXPECT_EQ(read.version, "1.0.0");
    EXPECT_EQ(read.item.region, "THA");
    EXPECT_EQ(read.item.sourceDatabaseIdentifier, std::optional<std::string>("DB-ID"));
    // Not set in the document, so the field has to stay without a value and not become an empty
    // string.
    EXPECT_EQ(read.item.sourceDatabaseVersion, std::nullopt);
    EXPECT_EQ(read.item.databaseModelVersion, "2.4.6");
    EXPECT_EQ(read.item.ndsMapLineId, "LINE-2019");
    EXPECT_EQ(read.item.releaseCycle, "2020.03");
}

TEST(ContentMetadata, PackageFormWithItsGroup)
{
    FullMapDocuments::Package package;
    package.group.items[0].sourceDatabaseVersion = "2020.09";
    const auto metadata = Read<xml::CptMetadata>(FullMapDocuments::ContentMetadata(package));
    ASSERT_NE(metadata, nullptr);
    const auto& read = std::get<xml::CptMetadata::Package>(metadata->content);
    EXPECT_EQ(read.identifier, "CP-VL-ZEPH.NAM.NDS-2.0.0");
    EXPECT_EQ(read.unpackedSize, 7500000000LL); // beyond 32 bits
    EXPECT_EQ(read.group.item.region, "NAM");
    EXPECT_EQ(read.group.item.sourceDatabaseVersion, std::optional<std::string>("2020.09"));
}

TEST(ContentMetadata, NeitherFormGivesAnEmptyGroup)
{
    const auto metadata = Read<xml::CptMetadata>(FullMapDocuments::EmptyContentMetadata());
    ASSERT_NE(metadata, nullptr);
    // A metadata element with neither form still counts as read. A caller gets a record with empty
    // texts and cannot rely on the null check alone; only a document without the metadata element,
    // as in the table below, gives null.
    const auto& read = std::get<xml::CptMetadata::Group>(metadata->content);
    EXPECT_TRUE(read.identifier.empty());
    EXPECT_TRUE(read.item.region.empty());
}

struct BrokenMetadata
{
    const char* label;
    friend void PrintTo(const BrokenMetadata& c, std::ostream* out) { *out << c.label; }
    std::string document;
};

class BrokenContentMetadata : public testing::TestWithParam<BrokenMetadata>
{};

TEST_P(BrokenContentMetadata, FailsTheReading)
{
    EXPECT_EQ(Read<xml::CptMetadata>(GetParam().document), nullptr);
}

// Changes the first occurrence only, and returns the text as it was if there is none. A row whose
// pattern no longer occurs therefore leaves a readable document, and its test fails instead of
// passing unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Intact documents for the rows below to spoil, so that a null result comes from the change the
// label names. The file test further down uses the group one too.
const std::string kGroup = FullMapDocuments::ContentMetadata(FullMapDocuments::Group{});
const std::string kPackage = FullMapDocuments::ContentMetadata(FullMapDocuments::Package{});

// The size rows cover three ways a number can go wrong: "7.5 GB" starts with a digit but must not
// be read as 7, twenty nines exceed 64 bits, and an empty value must not count as zero.
// "package_without_group" needs two replacements, one for the opening and one for the closing tag,
// to rename the element and keep the XML well formed.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContentMetadata,
    testing::Values(
        BrokenMetadata{"no_metadata_element", "<other/>"},
        BrokenMetadata{"group_without_identifier", Replace(kGroup, " identifier=\"CG", " id=\"CG")},
        BrokenMetadata{"group_without_version", Replace(kGroup, " version=\"1.0.0\"", "")},
        BrokenMetadata{"item_without_supplier", Replace(kGroup, "supplier=\"Veltor\"", "")},
        BrokenMetadata{"item_without_type", Replace(kGroup, "xsi:type=", "xsi:kind=")},
        BrokenMetadata{"item_without_region", Replace(kGroup, "<tns:region>NAM</tns:region>", "")},
        BrokenMetadata{"item_without_release_cycle", Replace(kGroup, "<tns:releaseCycle>", "<tns:cycle>")},
        BrokenMetadata{"package_size_not_a_number", Replace(kPackage, "7500000000", "7.5 GB")},
        BrokenMetadata{"package_size_too_large", Replace(kPackage, "7500000000", "99999999999999999999")},
        BrokenMetadata{"package_size_empty", Replace(kPackage, "7500000000", "")},
        BrokenMetadata{"package_without_group",
                       Replace(Replace(kPackage, "<tns:group", "<tns:x"), "</tns:group", "</tns:x")}),
    [](const testing::TestParamInfo<BrokenMetadata>& info) { return std::string(info.param.label); });

TEST(ContentMetadata, ReadsAFileAndLogsItsPath)
{
    TestSupport::TempDir folder;
    const std::string path = folder.file("ZEPH_NAM.xml");
    TestSupport::writeFile(path, kGroup);
    LogCapture log;
    EXPECT_NE(xml::XmlParser<xml::CptMetadata>().Parse(path), nullptr);
    EXPECT_TRUE(
        log.contains("XmlParser::Parse", QString::fromStdString(path) + " has been parsed successfully"));

    // The first 100 characters end in the middle of the document, so elements stay unclosed.
    TestSupport::writeFile(path, kGroup.substr(0, 100));
    EXPECT_EQ(xml::XmlParser<xml::CptMetadata>().Parse(path), nullptr);
    EXPECT_TRUE(
        log.contains("XmlParser::Parse", "failed to parse file: " + QString::fromStdString(path) + ", :"));
    EXPECT_EQ(xml::XmlParser<xml::CptMetadata>().Parse(folder.file("missing.xml")), nullptr);
    // The limits on size and depth must hold for files as they do for bytes in memory. Here the
    // spaces alone reach kMaxBytes and the tags go beyond it.
    TestSupport::writeFile(path, "<tns:metadata>" + std::string(xml::XmlDocument::kMaxBytes, ' ') +
                                     "</tns:metadata>");
    EXPECT_EQ(xml::XmlParser<xml::CptMetadata>().Parse(path), nullptr);
    TestSupport::writeFile(path, FullMapDocuments::NestedBehindDeclaration(300000));
    EXPECT_EQ(xml::XmlParser<xml::CptMetadata>().Parse(path), nullptr);
}

// --- the service's answers ---------------------------------------------------------------------

TEST(RelatedPackagesDocument, KeepsOnlyTheIdsInOrder)
{
    // Only packageId elements directly below the list count, so "nested" and the note are left
    // out. The empty one is kept as an empty string, which gives "b", "", "a".
    const std::string document =
        "<list><packageId>b</packageId><note>x</note><packageId></packageId>"
        "<other><packageId>nested</packageId></other><packageId>a</packageId></list>";
    const auto read = Read<xml::RelatedPackages>(document);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->packageIds, (std::vector<std::string>{"b", "", "a"}));
    // A list without ids is a valid answer with nothing in it, whereas a different root element is
    // a failure.
    EXPECT_EQ(Read<xml::RelatedPackages>(FullMapDocuments::RelatedPackages({}))->packageIds.size(), 0u);
    EXPECT_EQ(Read<xml::RelatedPackages>("<packages/>"), nullptr);
}

TEST(DownloadInfoDocument, NeedsUrlChecksumAndItsType)
{
    const auto read =
        Read<xml::DownloadInfo>(FullMapDocuments::DownloadInfo("http://maps/x.tar", "abc123", "MD5"));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->archive.has_value());
    EXPECT_EQ(read->archive->url, "http://maps/x.tar");
    EXPECT_EQ(read->archive->checksum, "abc123");
    EXPECT_EQ(read->archive->checksumType, "MD5");
    // A missing checksum type fails the whole reading; the caller does not get an archive with a
    // gap in it.
    EXPECT_EQ(
        Read<xml::DownloadInfo>(FullMapDocuments::DownloadInfo("http://maps/x.tar", "abc", std::nullopt)),
        nullptr);
    EXPECT_EQ(Read<xml::DownloadInfo>("<downloadinfo><mainArchive/></downloadinfo>"), nullptr);
}

TEST(LocaleDataDocument, TakesEachOptionalTextExactlyWhenPresent)
{
    struct Case
    {
        std::optional<std::string> description;
        std::optional<std::string> releaseDate;
        bool wrapped;
    };
    // The rows cover each text alone, neither, and both present but empty. An empty element must
    // give an optional that holds an empty text, which is not the same as no element.
    for (const Case& c : {Case{"Karte", std::nullopt, false}, Case{std::nullopt, "2020-03-01", true},
                          Case{std::nullopt, std::nullopt, false}, Case{"", "", true}}) {
        const auto read = Read<xml::LocaleData>(FullMapDocuments::LocaleData(
            "Nordamerika \xC3\xBC \xE5\x9C\xB0\xE5\x9B\xBE", c.description, c.releaseDate, c.wrapped));
        ASSERT_NE(read, nullptr);
        // The document spells the name in UTF-8 bytes, where C3 BC is "ü", so this shows that the
        // reader decodes UTF-8 and does not take each byte as a character.
        EXPECT_EQ(read->name, QString::fromUtf8("Nordamerika ü 地图"));
        EXPECT_EQ(read->description.has_value(), c.description.has_value());
        EXPECT_EQ(read->releaseDate.has_value(), c.releaseDate.has_value());
        if (c.releaseDate) {
            EXPECT_EQ(read->releaseDate->toStdString(), *c.releaseDate);
        }
    }
    EXPECT_EQ(Read<xml::LocaleData>("<localedata><description>d</description></localedata>"), nullptr);
}

TEST(LocaleDataDocument, TextThatIsNotUtf8FailsTheReading)
{
    // C3 opens a two-byte sequence, but 28 cannot be its second byte, and FF occurs nowhere in
    // UTF-8. The second document shows that a bad optional text fails the reading too and is not
    // treated as absent.
    EXPECT_EQ(Read<xml::LocaleData>("<localedata><name>bad \xC3\x28 text</name></localedata>"), nullptr);
    EXPECT_EQ(
        Read<xml::LocaleData>("<localedata><name>ok</name><description>\xFF</description></localedata>"),
        nullptr);
}

TEST(ApplicationMetadataDocument, ReadsTheItemAndMarksTheIdentifierAsAPackage)
{
    const auto read = Read<Application>(
        FullMapDocuments::ApplicationMetadata("CG-VL-APP-2.10.0", "2.10.0", "Windows", "Mandatory"));
    ASSERT_NE(read, nullptr);
    // The leading "CG" of the document has become "CP". An identifier without that prefix, such as
    // "X" below, is passed on unchanged.
    EXPECT_EQ(read->identifier, "CP-VL-APP-2.10.0");
    EXPECT_EQ(read->version, "2.10.0");
    EXPECT_EQ(read->platform, "Windows");
    EXPECT_EQ(read->installation, "Mandatory");
    EXPECT_EQ(Read<Application>(FullMapDocuments::ApplicationMetadata("X", "1", "p", "i"))->identifier, "X");
    // Content metadata in the group form is not an application's metadata and must not be read as
    // one.
    EXPECT_EQ(Read<Application>(FullMapDocuments::ContentMetadata(FullMapDocuments::Group{})), nullptr);
}

TEST(XmlParser, LogsSuccessForReceivedData)
{
    LogCapture log;
    // The root alone is enough for a success, and the message says "data" where the one for a file
    // names its path.
    EXPECT_NE(Read<xml::RelatedPackages>("<list/>"), nullptr);
    EXPECT_TRUE(log.contains("XmlParser::Parse", "data has been parsed successfully"));
}

} // namespace
