/*
 * Defines one exception hierarchy in which the type tells the kind of failure and getters give its
 * details. Each constructor hands a finished text to the root, which stores it for what(), and
 * keeps the related product, region, block, versions or path as its own copy, so a handler can
 * read them after the throwing code has unwound. Handlers must list specific types before
 * Exception, because the root also catches a cancellation.
 */
#pragma once

#include <Veltor/Nds/Update/BuildingBlock.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <exception>
#include <string>

namespace Veltor::Nds::Update {

// Root of every failure the database updater reports. The message is built at construction.
class ZELKO_API Exception : public std::exception
{
public:
    explicit Exception(const std::string& message) : mMessage(message) {}
    // Defined out of line, which on Itanium-style ABIs makes it the key function: vtable and type
    // information of the root are then emitted once, in the library, and catch clauses in callers
    // match against them.
    ~Exception() override;
    // The pointer refers to mMessage, so it is valid only while this exception object lives; copy
    // the text to keep it longer.
    const char* what() const noexcept override { return mMessage.c_str(); }

    // Only declared here, because a class cannot derive from Exception until Exception is
    // complete; the definitions follow below.
    class UpdateCancel;
    class SanityError;
    class ApiVersionError;
    class ConfigError;
    class CatalogNotFoundError;
    class ProductNotFoundError;
    class UpdateRegionNotFoundError;
    class BuildingBlockNotFoundError;
    class UpdateNotFoundError;
    class UpdateNotAvailableError;
    class UnsupportedUpdateError;
    class UpdateNotPossibleError;
    class UpdateSourceError;
    class DatabaseError;

private:
    std::string mMessage;
};

// Thrown by a caller's observer or update source to abort the running call; passed through unchanged.
class ZELKO_API Exception::UpdateCancel : public Exception
{
public:
    explicit UpdateCancel(const std::string& message = "update canceled") : Exception(message) {}
};

class ZELKO_API Exception::SanityError : public Exception
{
public:
    explicit SanityError(const std::string& text) : Exception("Sanity check failed: " + text) {}
};

class ZELKO_API Exception::ApiVersionError : public Exception
{
public:
    // The message leaves out the number, so a handler that wants to report the refused version
    // must ask getApiVersion().
    explicit ApiVersionError(int apiVersion) : Exception("Client API not supported"), mApiVersion(apiVersion)
    {}
    int getApiVersion() const { return mApiVersion; }

private:
    int mApiVersion;
};

class ZELKO_API Exception::ConfigError : public Exception
{
public:
    explicit ConfigError(const std::string& message) : Exception(message) {}
};

class ZELKO_API Exception::CatalogNotFoundError : public Exception
{
public:
    // The text is the same for every product; getProduct() tells which catalog was meant. The copy
    // is independent of the caller's object, which may be gone when the handler runs.
    explicit CatalogNotFoundError(const Product& product)
        : Exception("Catalog file not found"), mProduct(product)
    {}
    const Product& getProduct() const { return mProduct; }

private:
    Product mProduct;
};

class ZELKO_API Exception::ProductNotFoundError : public Exception
{
public:
    explicit ProductNotFoundError(const Product& product) : Exception("Product not found"), mProduct(product)
    {}
    const Product& getProduct() const { return mProduct; }

private:
    Product mProduct;
};

class ZELKO_API Exception::UpdateRegionNotFoundError : public Exception
{
public:
    explicit UpdateRegionNotFoundError(const UpdateRegion& region)
        : Exception("Update region not found"), mUpdateRegion(region)
    {}
    const UpdateRegion& getUpdateRegion() const { return mUpdateRegion; }

private:
    UpdateRegion mUpdateRegion;
};

class ZELKO_API Exception::BuildingBlockNotFoundError : public Exception
{
public:
    // The block carries its region and the region its product, so a handler can reach all three
    // from getBuildingBlock(). A block id of -1 stands for the region's metadata block.
    explicit BuildingBlockNotFoundError(const BuildingBlock& block)
        : Exception("Building block not found"), mBuildingBlock(block)
    {}
    const BuildingBlock& getBuildingBlock() const { return mBuildingBlock; }

private:
    BuildingBlock mBuildingBlock;
};

class ZELKO_API Exception::UpdateNotFoundError : public Exception
{
public:
    // Both arguments are plain ints, so a swapped pair compiles silently; the older version comes
    // first. Neither product nor region is recorded, so the handler must know them from the call
    // it made.
    UpdateNotFoundError(int fromVersion, int toVersion)
        : Exception("Update not found"), mFromVersion(fromVersion), mToVersion(toVersion)
    {}
    int getFromVersion() const { return mFromVersion; }
    int getToVersion() const { return mToVersion; }

private:
    int mFromVersion;
    int mToVersion;
};

class ZELKO_API Exception::UpdateNotAvailableError : public Exception
{
public:
    UpdateNotAvailableError(const BuildingBlock& block, int fromVersion, int toVersion)
        : Exception("Update not available"), mBuildingBlock(block), mFromVersion(fromVersion),
          mToVersion(toVersion)
    {}
    const BuildingBlock& getBuildingBlock() const { return mBuildingBlock; }
    int getFromVersion() const { return mFromVersion; }
    int getToVersion() const { return mToVersion; }

private:
    BuildingBlock mBuildingBlock;
    int mFromVersion;
    int mToVersion;
};

class ZELKO_API Exception::UnsupportedUpdateError : public Exception
{
public:
    explicit UnsupportedUpdateError(int requiredVersion)
        : Exception("Unsupported update"), mRequiredVersion(requiredVersion)
    {}
    int getRequiredVersion() const { return mRequiredVersion; }

private:
    int mRequiredVersion;
};

class ZELKO_API Exception::UpdateNotPossibleError : public Exception
{
public:
    // Holds only the target version; unlike UpdateNotAvailableError, there is no starting version
    // to report.
    UpdateNotPossibleError(const UpdateRegion& region, int toVersion)
        : Exception("Update not possible"), mUpdateRegion(region), mToVersion(toVersion)
    {}
    const UpdateRegion& getUpdateRegion() const { return mUpdateRegion; }
    int getToVersion() const { return mToVersion; }

private:
    UpdateRegion mUpdateRegion;
    int mToVersion;
};

// Thrown by a caller's update source when a transfer fails.
class ZELKO_API Exception::UpdateSourceError : public Exception
{
public:
    explicit UpdateSourceError(const std::string& message) : Exception(message) {}
};

// Itself a base class: a handler for DatabaseError also receives the two nested types, so theirs
// must come first.
class ZELKO_API Exception::DatabaseError : public Exception
{
public:
    explicit DatabaseError(const std::string& message) : Exception(message) {}

    class SqliteVersionError;
    class OpenDatabaseError;
};

class ZELKO_API Exception::DatabaseError::SqliteVersionError : public Exception::DatabaseError
{
public:
    // For "3.7.0" and "3.8.0" the message ends in "3.7.0, needed >= 3.8.0". Both stay strings, so
    // comparing them as text misorders versions: "3.10.0" sorts before "3.9.0".
    SqliteVersionError(const std::string& currentVersion, const std::string& minimalVersion)
        : DatabaseError("Insufficient SQLite version: " + currentVersion + ", needed >= " + minimalVersion),
          mCurrentVersion(currentVersion), mMinimalVersion(minimalVersion)
    {}
    const std::string& getCurrentVersion() const { return mCurrentVersion; }
    const std::string& getMinimalVersion() const { return mMinimalVersion; }

private:
    std::string mCurrentVersion;
    std::string mMinimalVersion;
};

class ZELKO_API Exception::DatabaseError::OpenDatabaseError : public Exception::DatabaseError
{
public:
    // The path is not part of the message, so a log line built from what() alone does not show
    // which file failed; add getPath().
    OpenDatabaseError(const std::string& errorText, const std::string& path)
        : DatabaseError("Failed to open database: " + errorText), mPath(path)
    {}
    const std::string& getPath() const { return mPath; }

private:
    std::string mPath;
};

} // namespace Veltor::Nds::Update
