#pragma once

#include <QString>
#include <QtGlobal>

namespace xml {
struct CptMetadata;
}

namespace NWholechart {

// One content package, or the map installed on the stick, as the manager and the service client
// work with it. productName is set by the caller before Assign (ProductNames); Assign fills the
// rest from content metadata.
struct PackageIdentity
{
    QString packageId;
    QString targetProduct;
    QString targetCustomer;
    QString region;
    QString databaseName;
    QString version;
    QString baselineId;
    QString databaseModelVersion;
    QString productName;
    QString packageVersion;
    qint64 sizeInBytes = 0;
    QString releaseCycle;

    void Assign(const xml::CptMetadata& metadata);

    // The five fields the installed map must have for a check to go on.
    void ResetRequired();
    bool IsComplete() const;
};

} // namespace NWholechart
