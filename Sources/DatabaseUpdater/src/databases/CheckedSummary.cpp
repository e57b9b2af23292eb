/*
 * Validates a summary file against its signature and, where possible, keeps a database image of
 * the very bytes that were validated. A cached image stands for an earlier successful check, and
 * open() then reads from the image, or from the file when there is none.
 */
#include "databases/CheckedSummary.h"

#include "files/FileContent.h"
#include "files/FileIdentity.h"
#include "sqlite/DatabaseImageCache.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/Log.h>

namespace Veltor::Nds::Update {

std::string CheckedSummary::tagOf(const SignatureValidator& validator, const Signature& signature)
{
    // Signature and key are part of the tag, so a check made with others does not count for this
    // one.
    return "summary " + std::to_string(signature.type) + " " + signature.text + " " + validator.publicKey();
}

CheckedSummary CheckedSummary::check(const SignatureValidator& validator, const std::string& path,
                                     const Signature& signature)
{
    DatabaseImageCache& cache = DatabaseImageCache::shared();
    const int64_t start = FileIdentity::now();
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    if (!identity)
        return CheckedSummary{};
    const std::string tag = tagOf(validator, signature);
    if (std::optional<DatabaseImage> image = cache.find(path, *identity, tag))
        return CheckedSummary{true, std::move(image)};
    // Files the cache would not take are validated without an image.
    if (!cache.accepts(identity->size))
        return CheckedSummary{validator.validate(path, signature), std::nullopt};

    const std::optional<FileContent> content = FileContent::read(path);
    if (!content || !validator.validateContent(path, content->bytes, signature))
        return CheckedSummary{};
    CheckedSummary checked{true, std::nullopt};
    try {
        // Failure to build an image does not undo the successful validation; the result stays
        // valid and merely lacks an image.
        checked.image = DatabaseImage::of(path, content->bytes, SummaryDatabase::kImageIndexes);
    } catch (const Exception& e) {
        Log::debug() << "No image of " << path << ": " << e.what();
        return checked;
    }
    // Stored under the state recorded with the content, not the one read earlier.
    if (content->steady && content->identity.isSettledAt(start))
        cache.store(path, content->identity, tag, *checked.image);
    return checked;
}

std::unique_ptr<SummaryDatabase> CheckedSummary::open(const std::string& path, int fromVersion,
                                                      int toVersion) const
{
    if (image)
        return std::make_unique<SummaryDatabase>(path, *image, fromVersion, toVersion);
    return std::make_unique<SummaryDatabase>(path, fromVersion, toVersion);
}

} // namespace Veltor::Nds::Update
