#pragma once

#include "formats/UpdateFilePart.h"

namespace Veltor::Nds::Update {

// An NUP package: an SQLite file whose transaction tables describe row changes, turned into one SQL
// statement per operation by a query run on the package.
class IncrementalUpdateNup : public UpdateFilePart
{
public:
    using UpdateFilePart::UpdateFilePart;

    void apply(Database& target, ProgressObserver& observer) override;

    // Yields, per operation in ascending operationSeqNo, its statement (sqlStmt; NULL when the
    // operation has no key column or an unknown action) and its operationSeqNo.
    static const char* const kGeneratorQuery;
};

} // namespace Veltor::Nds::Update
