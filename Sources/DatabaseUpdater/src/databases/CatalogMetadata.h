#pragma once

namespace Veltor::Nds::Update {

// The catalog's one metadata row; zeros when the table is empty.
struct CatalogMetadata
{
    int dataModelVersion = 0;
    int minClientVersion = 0;
    int supplierId = 0;
    int baselineMapId = 0;
    int productId = 0;
};

} // namespace Veltor::Nds::Update
