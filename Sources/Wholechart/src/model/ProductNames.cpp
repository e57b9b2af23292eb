/*
 * Turns a product index into the name that version and database-name rules depend on.
 */
#include "model/ProductNames.h"

namespace NWholechart {

QString ProductNames::Of(int productIndex)
{
    switch (productIndex) {
    case 0:
        return kFirstGeneration;
    case 1:
        return kSecondGeneration;
    default:
        return {};
    }
}

} // namespace NWholechart
