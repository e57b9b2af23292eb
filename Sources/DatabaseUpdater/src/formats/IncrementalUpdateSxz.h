#pragma once

#include "formats/IncrementalUpdateSql.h"

namespace Veltor::Nds::Update {

// An SQL statement file compressed with XZ.
class IncrementalUpdateSxz : public IncrementalUpdateSql
{
public:
    using IncrementalUpdateSql::IncrementalUpdateSql;

    void applyStream(Database& target, ProgressObserver& observer, std::istream& in) override;
};

} // namespace Veltor::Nds::Update
