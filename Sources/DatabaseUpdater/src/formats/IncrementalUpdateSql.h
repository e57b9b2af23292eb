#pragma once

#include "formats/UpdateFilePart.h"

#include <istream>

namespace Veltor::Nds::Update {

// A text file of SQL statements, one line after the other; empty lines are skipped, and a line
// longer than kMaxLineLength is refused.
class IncrementalUpdateSql : public UpdateFilePart
{
public:
    using UpdateFilePart::UpdateFilePart;

    // The longest line run as a statement. A statement changes one row, whose largest value in
    // an NDS database, a tile of a few MiB, doubles as a hex literal; 64 MiB leaves a ten-fold
    // margin and bounds what a hostile file can make the updater hold.
    static constexpr std::size_t kMaxLineLength = std::size_t(64) << 20;

    void apply(Database& target, ProgressObserver& observer) override;
    // Runs every statement of every line of the text; reports the lines run against the number of
    // operations in percent.
    virtual void applyStream(Database& target, ProgressObserver& observer, std::istream& in);
};

} // namespace Veltor::Nds::Update
