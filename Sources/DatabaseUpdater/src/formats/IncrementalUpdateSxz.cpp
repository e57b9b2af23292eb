/*
 * Decodes the opened file as XZ and lets the base class run the resulting text line by line.
 */
#include "formats/IncrementalUpdateSxz.h"

#include "formats/XzInputStream.h"

namespace Veltor::Nds::Update {

void IncrementalUpdateSxz::applyStream(Database& target, ProgressObserver& observer, std::istream& in)
{
    XzInputStream text(in);
    IncrementalUpdateSql::applyStream(target, observer, text);
}

} // namespace Veltor::Nds::Update
