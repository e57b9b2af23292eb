/*
 * Parses XML held in memory or in a file into a property tree, with bounds on the bytes and on the
 * nesting. The file form gathers the bytes and hands them to the memory form, which runs a pull
 * reader whose tokens TreeBuilder turns into nodes. Attributes and comments become children under
 * the special names "<xmlattr>" and "<xmlcomment>", the notation that TreePath's paths use.
 */
#include "xml/XmlDocument.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace xml {
namespace {

using Tree = boost::property_tree::ptree;

std::string Utf8(QStringView text)
{
    return text.toString().toStdString();
}

// Builds the tree from the reader's tokens; the open elements are a list, not a recursion.
class TreeBuilder
{
public:
    // The list starts with the root, which stands for the document and not for an element; it
    // stays there because the reader reports an end only for an element it has opened.
    explicit TreeBuilder(QXmlStreamReader& reader) : iReader(reader), iOpen{&iRoot} {}

    Tree Build()
    {
        // A syntax error also ends this loop, so the check for errors after it is what tells a
        // broken document from a finished one.
        while (!iReader.atEnd()) {
            switch (iReader.readNext()) {
            case QXmlStreamReader::StartElement:
                Open();
                break;
            case QXmlStreamReader::EndElement:
                iOpen.pop_back();
                break;
            case QXmlStreamReader::Characters:
                // Outside the top element only blanks can come: they belong to no element.
                if (iOpen.size() > 1)
                    iOpen.back()->data() += Utf8(iReader.text());
                break;
            case QXmlStreamReader::Comment:
                // Comments outside the top element are kept too, as children of the root.
                iOpen.back()->push_back({"<xmlcomment>", Tree(Utf8(iReader.text()))});
                break;
            case QXmlStreamReader::EntityReference:
                throw std::runtime_error("unresolved entity &" + Utf8(iReader.name()) + ";");
            default: // the declaration, a document type, processing instructions
                break;
            }
        }
        if (iReader.hasError())
            throw std::runtime_error(QString("line %1, column %2: %3")
                                         .arg(iReader.lineNumber())
                                         .arg(iReader.columnNumber())
                                         .arg(iReader.errorString())
                                         .toStdString());
        // This empties the builder's tree, so a builder serves for one Build.
        return std::move(iRoot);
    }

private:
    void Open()
    {
        // The root takes one entry, so the size here equals the depth of the element about to
        // open: with a limit of 3, the fourth nested start tag finds four entries and throws.
        if (iOpen.size() > static_cast<std::size_t>(XmlDocument::kMaxDepth))
            throw std::runtime_error("document nests elements deeper than " +
                                     std::to_string(XmlDocument::kMaxDepth));
        Tree& element = iOpen.back()->push_back({Utf8(iReader.qualifiedName()), Tree()})->second;
        const QXmlStreamAttributes attributes = iReader.attributes();
        if (!attributes.isEmpty()) {
            // The list is added before any content, so it is the element's first child, and
            // elements without attributes have none.
            Tree& list = element.push_back({"<xmlattr>", Tree()})->second;
            for (const QXmlStreamAttribute& attribute : attributes)
                list.push_back({Utf8(attribute.qualifiedName()), Tree(Utf8(attribute.value()))});
        }
        iOpen.push_back(&element);
    }

    QXmlStreamReader& iReader;
    Tree iRoot;
    std::vector<Tree*> iOpen; // the elements open at this point; the tree's nodes do not move
};

} // namespace

boost::property_tree::ptree XmlDocument::FromBytes(const char* data, std::size_t size)
{
    if (size > kMaxBytes)
        throw std::runtime_error("document of " + std::to_string(size) + " bytes exceeds the limit of " +
                                 std::to_string(kMaxBytes));
    if (!data && size > 0)
        throw std::runtime_error("no data");
    // The reader works on the caller's bytes without a copy, so they must outlive the parse, which
    // ends before this method returns.
    QXmlStreamReader reader(QByteArray::fromRawData(data ? data : "", static_cast<int>(size)));
    reader.setNamespaceProcessing(false); // names stay as written ("tns:item"), prefixes unchecked
    return TreeBuilder(reader).Build();
}

boost::property_tree::ptree XmlDocument::FromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open file");
    std::vector<char> bytes;
    char block[65536];
    // The last, short block fails the read but still counts its bytes: 70000 bytes come as 65536
    // and then 4464, and the next read gets 0 and ends the loop.
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + file.gcount());
        // Checking after each block stops an oversized file early, at most one block past the
        // limit.
        if (bytes.size() > kMaxBytes)
            throw std::runtime_error("file exceeds the limit of " + std::to_string(kMaxBytes) + " bytes");
    }
    if (file.bad())
        throw std::runtime_error("cannot read file");
    return FromBytes(bytes.data(), bytes.size());
}

} // namespace xml
