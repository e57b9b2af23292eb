/*
 * Picks the catalog filtering strategy from the name of the first metadata file in a folder.
 */
#include "engine/VersionsToInclude.h"

#include <Chartfix/TInstallationPackagePrefix.h>

#include <QDir>
#include <QStringList>

#include <sstream>

namespace LodestarEngine {

NChartfix::TVersionsToInclude VersionsToIncludeFor(const QString& aMetaDataRoot)
{
    const QStringList names =
        QDir(aMetaDataRoot)
            .entryList(QStringList() << "*.xml", QDir::AllEntries | QDir::NoDotAndDotDot,
                       QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return NChartfix::EIncludeZeroAndHighestVersion;
    std::ostringstream zeph21;
    zeph21 << NChartfix::EPrefixZeph21;
    // A name without "_" stays whole, extension included, so it does not match the bare family.
    // The comparison is case-sensitive, although the sorting is not.
    const QString family = names.first().split(QLatin1Char('_')).first();
    return family == QString::fromStdString(zeph21.str()) ? NChartfix::EIncludeZeroAndHighestVersion2
                                                          : NChartfix::EIncludeZeroAndHighestVersion;
}

} // namespace LodestarEngine
