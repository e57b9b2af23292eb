/*
 * Goes through the packages in map order and keeps the best date so far; starting at 1970-01-01
 * with ">=" still lets "1970.01" win.
 */
#include "service/NewestPackage.h"

#include <QDate>

namespace NWholechart {

QString NewestPackage::Of(const MapInfoMap& packages)
{
    QDate best(1970, 1, 1);
    QString bestId;
    for (auto it = packages.cbegin(); it != packages.cend(); ++it) {
        const QDate date = QDate::fromString(it.value().version, "yyyy.MM");
        if (date.isValid() && date >= best) {
            best = date;
            bestId = it.key();
        }
    }
    return bestId;
}

} // namespace NWholechart
