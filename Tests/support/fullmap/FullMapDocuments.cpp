/*
 * Builds the XML documents by joining strings, from the small pieces item() and group() up to
 * whole documents with their declaration. Values go in exactly as given, without escaping, so a
 * caller must pass text that is already valid inside an element or attribute. Nothing is stored
 * between calls, and equal arguments give equal documents.
 */
#include "FullMapDocuments.h"

namespace TestSupport {
namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Opens the root element and declares both namespace prefixes used below. Whoever starts with it
// has to append the closing tag. Like kDeclaration it is a plain pointer, and two pointers cannot
// be added, so one of them is turned into a std::string first.
const char* const kMetadataOpen = "<tns:metadata xmlns:tns=\"urn:veltor:content\" "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// The result starts with a space, so it can directly follow an element name such as "<tns:group".
std::string identityAttributes(const std::string& identifier, const std::string& product,
                               const std::string& customer, const std::string& version)
{
    return " identifier=\"" + identifier + "\" targetProduct=\"" + product + "\" targetCustomer=\"" +
           customer + "\" version=\"" + version + "\"";
}

std::string item(const FullMapDocuments::Item& item)
{
    std::string text = "    <tns:item supplier=\"" + item.supplier + "\" xsi:type=\"" + item.type + "\">\n" +
                       "      <tns:region>" + item.region + "</tns:region>\n";
    // The element appears when at least one of the two values is set, and each attribute only when
    // its own is. With both unset there is no element at all, while a value set to an empty string
    // still gives an empty attribute.
    if (item.sourceDatabaseIdentifier || item.sourceDatabaseVersion) {
        text += "      <tns:sourceDatabase";
        if (item.sourceDatabaseIdentifier)
            text += " identifier=\"" + *item.sourceDatabaseIdentifier + "\"";
        if (item.sourceDatabaseVersion)
            text += " version=\"" + *item.sourceDatabaseVersion + "\"";
        text += "/>\n";
    }
    return text + "      <tns:databaseModelVersion>" + item.databaseModelVersion +
           "</tns:databaseModelVersion>\n" + "      <tns:ndsMapLineId>" + item.ndsMapLineId +
           "</tns:ndsMapLineId>\n" + "      <tns:releaseCycle>" + item.releaseCycle +
           "</tns:releaseCycle>\n" + "    </tns:item>\n";
}

std::string group(const FullMapDocuments::Group& group)
{
    std::string text =
        "  <tns:group" +
        identityAttributes(group.identifier, group.targetProduct, group.targetCustomer, group.version) +
        ">\n    <tns:description>map content</tns:description>\n";
    // The items keep the order of the vector. With an empty vector the group holds just its
    // description.
    for (const auto& each : group.items)
        text += item(each);
    return text + "  </tns:group>\n";
}

} // namespace

std::string FullMapDocuments::ContentMetadata(const Group& content)
{
    return kDeclaration + std::string(kMetadataOpen) + group(content) + "</tns:metadata>\n";
}

// Differs from the overload above in the extra tns:package level around the group, which carries
// its own identity and the unpacked size. That size is text, so a test can also put in something
// that is not a number.
std::string FullMapDocuments::ContentMetadata(const Package& package)
{
    return kDeclaration + std::string(kMetadataOpen) + " <tns:package" +
           identityAttributes(package.identifier, package.targetProduct, package.targetCustomer,
                              package.version) +
           ">\n  <tns:packageUnpackedSizeInBytes>" + package.unpackedSize +
           "</tns:packageUnpackedSizeInBytes>\n" + group(package.group) +
           " </tns:package>\n</tns:metadata>\n";
}

std::string FullMapDocuments::EmptyContentMetadata()
{
    return kDeclaration + std::string(kMetadataOpen) + "  <tns:other/>\n</tns:metadata>\n";
}

std::string FullMapDocuments::RelatedPackages(const std::vector<std::string>& ids)
{
    std::string text = kDeclaration + std::string("<list>\n");
    // Without ids the document is still well formed, with an empty list.
    for (const auto& id : ids)
        text += "  <packageId>" + id + "</packageId>\n";
    return text + "</list>\n";
}

std::string FullMapDocuments::DownloadInfo(const std::string& url, const std::string& checksum,
                                           const std::optional<std::string>& checksumType)
{
    // No value leaves the attribute out, which is different from an empty string, which gives
    // type="". Callers that omit the argument get "MD5".
    const std::string type = checksumType ? " type=\"" + *checksumType + "\"" : "";
    return kDeclaration + std::string("<downloadinfo>\n <mainArchive>\n  <archive>\n   <url>") + url +
           "</url>\n   <checksum" + type + ">" + checksum +
           "</checksum>\n  </archive>\n </mainArchive>\n"
           "</downloadinfo>\n";
}

std::string FullMapDocuments::LocaleData(const std::string& name,
                                         const std::optional<std::string>& description,
                                         const std::optional<std::string>& releaseDate, bool wrapped)
{
    std::string text = "<localedata>\n  <name>" + name + "</name>\n";
    if (description)
        text += "  <description>" + *description + "</description>\n";
    if (releaseDate)
        text += "  <releasedate>" + *releaseDate + "</releasedate>\n";
    text += "</localedata>\n";
    // The wrapper goes around the text before the declaration is put in front, because an XML
    // declaration may stand only at the very start of a document.
    return kDeclaration + (wrapped ? "<locales>\n" + text + "</locales>\n" : text);
}

// Package and group have fixed identifiers. The ones passed in belong to the single item, which
// carries them as attributes.
std::string FullMapDocuments::ApplicationMetadata(const std::string& identifier, const std::string& version,
                                                  const std::string& platform,
                                                  const std::string& installation)
{
    return kDeclaration + std::string(kMetadataOpen) +
           " <tns:package identifier=\"CP-APP\">\n  <tns:group identifier=\"CG-APP\">\n"
           "   <tns:item identifier=\"" +
           identifier + "\" version=\"" + version + "\">\n    <tns:platform>" + platform +
           "</tns:platform>\n    <tns:installation>" + installation +
           "</tns:installation>\n   </tns:item>\n  </tns:group>\n </tns:package>\n</tns:metadata>\n";
}

std::string FullMapDocuments::NestedBehindDeclaration(int depth, const std::string& declaration)
{
    std::string text = kDeclaration + declaration;
    // Three bytes are reserved for each "<e>", so a depth of 1000000 takes one allocation for its
    // 3000000 bytes and does not regrow step by step.
    text.reserve(text.size() + 3 * static_cast<std::size_t>(depth));
    // The elements are never closed, so the text ends inside the innermost one. A depth of 0 gives
    // the declarations alone.
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    return text;
}

} // namespace TestSupport
