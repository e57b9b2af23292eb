#pragma once

#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

#include <ostream>

namespace Veltor::Nds::Update {

// Products and regions in log lines: "S:1 B:2 P:3" and "S:1 B:2 P:3 UR:7".
std::ostream& operator<<(std::ostream& out, const Product& product);
std::ostream& operator<<(std::ostream& out, const UpdateRegion& region);

} // namespace Veltor::Nds::Update
