/*
 * Collects versions and transactions in memory, and build() turns them into a signed mirror tree
 * from the inside out. Update files are written and signed first, their signatures go into the
 * rows of the summaries, the finished summaries are signed in turn, and those signatures go into
 * the catalog, which is written last. mSummaries groups the transactions by (from, to) and
 * mSignatures carries the file signatures from writeUpdateFiles() to writeSummary(). Everything
 * must be added before build(), as later additions do not reach files already written.
 */
#include "MirrorBuilder.h"

#include "Files.h"
#include "NdsDatabases.h"

#include "api/RelativePath.h"

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ResourceRequest.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace TestSupport {

using namespace Veltor::Nds::Update;

namespace {

// Totals of one catalog statistics row, starting at zero so that build() can add transaction after
// transaction to it.
struct StatisticsRow
{
    int numOperations = 0;
    int64_t dataSize = 0;
    bool partial = false;
};

std::string number(int64_t value)
{
    return std::to_string(value);
}

std::string base64(const std::string& bytes)
{
    std::string text;
    // The source pumps all bytes in its constructor, so text is complete on the next line. Each
    // filter is owned by the one it is attached to, so nothing is deleted here. The final false
    // turns off line breaks, which keeps the signature on one line.
    CryptoPP::StringSource source(bytes, true,
                                  new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

// Signs files with the openssl tool, all at once (one process per file, in parallel), and
// answers the base64 signatures in the order of the files.
std::vector<std::string> signAll(const TestKeys& keys, const std::vector<std::pair<std::string, int>>& files)
{
    // Indexed by checksum type: 0 is MD5, 1 is SHA-1, 2 is SHA-256. The range check below must
    // follow any change to this list.
    static const char* const digests[] = {"-md5", "-sha1", "-sha256"};
    std::string script;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int type = files[i].second;
        if (type < 0 || type > 2)
            throw std::invalid_argument("signature type");
        // The trailing & puts each openssl process in the background, and the wait appended below
        // holds the shell until they have ended, because the .sig files are read right afterwards.
        script += std::string("openssl dgst ") + digests[type] + " -sign " +
                  shellQuote(keys.privateKeyPath()) + " -out " + shellQuote(files[i].first + ".sig") + " " +
                  shellQuote(files[i].first) + " & ";
    }
    if (run(script + "wait") != 0)
        throw std::runtime_error("signing failed");
    std::vector<std::string> signatures;
    for (const auto& file : files) {
        const std::string signaturePath = file.first + ".sig";
        signatures.push_back(base64(readFile(signaturePath)));
        // The .sig files lie beside the signed files, inside the mirror tree, and are removed so
        // that they do not become part of it.
        std::filesystem::remove(signaturePath);
    }
    return signatures;
}

} // namespace

MirrorTransaction makeTransaction(int fromVersion, int toVersion, int regionId, int blockId,
                                  const std::string& sourceUri, const std::string& content,
                                  const std::string& destinationUri, int transactionType, int numOperations)
{
    MirrorTransaction t;
    t.fromVersion = fromVersion;
    t.toVersion = toVersion;
    t.regionId = regionId;
    t.blockId = blockId;
    t.sourceUri = sourceUri;
    t.content = content;
    t.destinationUri = destinationUri;
    t.transactionType = transactionType;
    t.numOperations = numOperations;
    return t;
}

// The product is copied, but the keys are held by reference and must outlive the builder.
MirrorBuilder::MirrorBuilder(std::string mirrorDir, const Product& product, const TestKeys& keys)
    : mMirrorDir(std::move(mirrorDir)), mProduct(product), mKeys(keys)
{}

void MirrorBuilder::addVersion(int id, const std::string& name, const std::string& dateTime)
{
    mVersionsSql += "INSERT INTO version VALUES (" + number(id) + ", " + sqlText(name) + ", " +
                    sqlText(dateTime) + ");\n";
}

// Transactions of one pair keep the order in which they were added, and writeSummary() inserts
// their rows in that order.
void MirrorBuilder::addTransaction(const MirrorTransaction& transaction)
{
    mSummaries[{transaction.fromVersion, transaction.toVersion}].push_back(transaction);
}

// Region and block do not enter the request, so transactions with the same versions and sourceUri
// get the same path and thereby share one update file.
std::string MirrorBuilder::resourcePath(const MirrorTransaction& t) const
{
    return mMirrorDir + "/" +
           RelativePath::of(ResourceRequest(mProduct, t.fromVersion, t.toVersion, t.sourceUri));
}

void MirrorBuilder::writeUpdateFiles()
{
    std::vector<std::pair<std::string, int>> files;
    std::set<std::string> listed;
    for (const auto& summary : mSummaries) {
        for (const MirrorTransaction& t : summary.second) {
            // Transactions may share an update file: it is written and signed once.
            if (t.sourceUri.empty() || !listed.insert(resourcePath(t)).second)
                continue;
            // Only the first transaction with a given path supplies the bytes and the checksum
            // type. Others sharing the file must carry the same content and type, since
            // writeSummary() takes size and type from each transaction itself.
            writeFile(resourcePath(t), t.content);
            files.emplace_back(resourcePath(t), t.checksumType);
        }
    }
    const std::vector<std::string> signatures = signAll(mKeys, files);
    for (std::size_t i = 0; i < files.size(); ++i)
        mSignatures[files[i].first] = signatures[i];
}

// Needs a non-empty list, which addTransaction() ensures by creating a pair only together with its
// first transaction. It also relies on writeUpdateFiles() having run: at() throws for a path
// without a signature.
std::string MirrorBuilder::writeSummary(const std::vector<MirrorTransaction>& transactions)
{
    std::string rows;
    for (const MirrorTransaction& t : transactions) {
        const bool hasFile = !t.sourceUri.empty();
        // A transaction without an update file has nothing to sign or measure, so its row gets an
        // empty checksum and size 0.
        const std::string checksum = hasFile ? mSignatures.at(resourcePath(t)) : std::string();
        const int64_t size = hasFile ? static_cast<int64_t>(t.content.size()) : 0;
        rows += "INSERT INTO transactionDefinition VALUES (" + sqlText(t.sourceUri) + ", " +
                sqlText(checksum) + ", " + number(t.checksumType) + ", " + number(size) + ", " +
                number(t.numOperations) + ", " + number(t.fromVersion) + ", " + number(t.toVersion) + ", " +
                number(t.regionId) + ", " + number(t.blockId) + ", " + sqlText(t.destinationUri) + ", " +
                number(t.transactionType) + ", " + number(t.compressionType) + ");\n";
    }
    const MirrorTransaction& first = transactions.front();
    const std::string path =
        mMirrorDir + "/" + RelativePath::of(SummaryRequest(mProduct, first.fromVersion, first.toVersion));
    makeSummary(path, rows);
    return path;
}

void MirrorBuilder::build(int minClientVersion)
{
    writeUpdateFiles();
    std::vector<std::pair<std::string, int>> summaries;
    for (const auto& summary : mSummaries)
        summaries.emplace_back(writeSummary(summary.second), 2);
    const std::vector<std::string> summarySignatures = signAll(mKeys, summaries);

    std::string catalogSql = catalogMetadataSql(mProduct.getSupplierId(), mProduct.getBaselineMapId(),
                                                mProduct.getProductId(), minClientVersion) +
                             mVersionsSql;
    // Signatures were made in the iteration order of mSummaries. This loop walks the same
    // unchanged map, so a running index pairs each signature with its summary; the trailing 2 in
    // the row is the SHA-256 type used for signing.
    std::size_t index = 0;
    for (const auto& [pair, transactions] : mSummaries) {
        catalogSql += "INSERT INTO catalog VALUES (" + number(pair.first) + ", " + number(pair.second) +
                      ", " + sqlText(summarySignatures[index++]) + ", 2);\n";
        std::map<std::pair<int, int>, StatisticsRow> statistics;
        for (const MirrorTransaction& t : transactions) {
            // The first access creates a zeroed row. For example, step 2 -> 3 of NdsFixture has
            // two transactions for region 2, block 1: a block database and a delete without
            // content. They add up to 2 operations, the size of the database alone, and partial.
            StatisticsRow& row = statistics[{t.regionId, t.blockId}];
            row.numOperations += t.numOperations;
            // Counted per transaction, even when the file is shared: a 100-byte file used by three
            // regions adds 100 to each region's row.
            row.dataSize += static_cast<int64_t>(t.content.size());
            row.partial = row.partial || t.transactionType == 0;
        }
        for (const auto& [block, row] : statistics)
            catalogSql += "INSERT INTO statistics VALUES (" + number(pair.first) + ", " +
                          number(pair.second) + ", " + number(block.first) + ", " + number(block.second) +
                          ", " + number(row.numOperations) + ", " + number(row.dataSize) + ", " +
                          (row.partial ? "1" : "0") + ", 1);\n";
    }
    makeCatalog(mMirrorDir + "/" + RelativePath::of(CatalogRequest(mProduct)), catalogSql);
}

} // namespace TestSupport
