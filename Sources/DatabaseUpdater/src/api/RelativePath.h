#pragma once

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ResourceRequest.h>
#include <Veltor/Nds/Update/SummaryRequest.h>

#include <string>

// How a request becomes the relative path under which the update service serves it, and under
// which the fetch folder mirrors it. The separator is always "/".
namespace Veltor::Nds::Update::RelativePath {

// 5 -> "00000005", -1 -> "-0000001", 123456789 -> "123456789".
std::string formatId(int id);

// The folder of a summary's update files: supplier/baseline/product/from-version.
std::string folderOf(const SummaryRequest& request);

std::string of(const CatalogRequest& request);
std::string of(const SummaryRequest& request);
std::string of(const ResourceRequest& request);

} // namespace Veltor::Nds::Update::RelativePath
