#pragma once

#include "TestKeys.h"

#include <Veltor/Nds/Update/Product.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace TestSupport {

// One transaction of a summary together with the bytes of its update file.
struct MirrorTransaction
{
    int fromVersion = 0;
    int toVersion = 0;
    int regionId = 0;
    int blockId = 0;
    // File name of the update file; empty for a transaction without one (a partial delete).
    std::string sourceUri;
    std::string content;
    std::string destinationUri;
    int transactionType = 2;
    int compressionType = 0;
    int numOperations = 1;
    int checksumType = 2;
};

// A transaction from its parts (the checksum type SHA-256, no compression).
MirrorTransaction makeTransaction(int fromVersion, int toVersion, int regionId, int blockId,
                                  const std::string& sourceUri, const std::string& content,
                                  const std::string& destinationUri, int transactionType = 2,
                                  int numOperations = 1);

// Builds an update service mirror for one product, laid out by relative path as the update
// source serves it: update files, summaries listing and signing them, and a catalog whose
// statistics, versions and summary signatures match. Signatures are made by the openssl tool.
class MirrorBuilder
{
public:
    MirrorBuilder(std::string mirrorDir, const Veltor::Nds::Update::Product& product,
                  const TestKeys& keys = TestKeys::shared());

    void addVersion(int id, const std::string& name, const std::string& dateTime);
    void addTransaction(const MirrorTransaction& transaction);

    // Writes the update files, one signed summary per (from, to) pair and the catalog. Catalog
    // statistics get one row per (from, to, region, block) with summed operations and sizes,
    // partial when some transaction is of type 0, available.
    void build(int minClientVersion = 20160101);

    const std::string& mirrorDir() const { return mMirrorDir; }

private:
    using Pair = std::pair<int, int>;

    void writeUpdateFiles();
    std::string writeSummary(const std::vector<MirrorTransaction>& transactions);
    std::string resourcePath(const MirrorTransaction& transaction) const;

    std::string mMirrorDir;
    Veltor::Nds::Update::Product mProduct;
    const TestKeys& mKeys;
    std::string mVersionsSql;
    std::map<Pair, std::vector<MirrorTransaction>> mSummaries;
    std::map<std::string, std::string> mSignatures; // update file path -> base64 signature
};

} // namespace TestSupport
