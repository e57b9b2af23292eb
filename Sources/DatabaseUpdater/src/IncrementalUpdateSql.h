#pragma once

#include "DatabaseUpdate.h"

#include <istream>

namespace Veltor::Nds::Update {

// A text file of SQL statements, one line after the other; empty lines are skipped.
class IncrementalUpdateSql : public DatabaseUpdate::Part
{
public:
    using Part::Part;

    void apply(Database& target, ProgressObserver& observer) override;
    // Runs every statement of every line of the text; reports the lines run against the number of
    // operations in percent.
    virtual void applyStream(Database& target, ProgressObserver& observer, std::istream& in);
};

} // namespace Veltor::Nds::Update
