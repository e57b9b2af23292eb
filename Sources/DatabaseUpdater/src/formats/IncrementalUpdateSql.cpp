/*
 * Runs a text of SQL line by line on the target. apply() opens the file and hands it to the
 * virtual applyStream(), where a subclass can put a decoder in between.
 */
#include "formats/IncrementalUpdateSql.h"

#include "formats/LineReader.h"
#include "sqlite/Database.h"

#include <Veltor/Nds/Update/Exception.h>

#include <algorithm>
#include <fstream>

namespace Veltor::Nds::Update {

void IncrementalUpdateSql::apply(Database& target, ProgressObserver& observer)
{
    std::ifstream in(getPath(), std::ios::binary);
    if (!in.is_open())
        throw Exception::SanityError("Incremental update file not found: " + getPath());
    applyStream(target, observer, in);
}

void IncrementalUpdateSql::applyStream(Database& target, ProgressObserver& observer, std::istream& in)
{
    const uint64_t total = getNumOperations();
    uint64_t count = 0;
    LineReader lines(in, kMaxLineLength, getPath());
    // One buffer for all lines, which keeps its capacity.
    std::string line;
    while (lines.next(line)) {
        if (line.empty())
            continue;
        target.executeAll(line);
        requireTransaction(target);
        ++count;
        // The cap keeps extra lines at 100: with a total of 3, four lines report 33, 66, 100 and
        // 100.
        observer.onProgress(total == 0 ? 0 : std::min(count, total) * 100 / total);
    }
    // next() also returns false on a read error, which must not pass for the end.
    if (in.bad())
        throw Exception("Failed reading file: " + getPath());
}

} // namespace Veltor::Nds::Update
