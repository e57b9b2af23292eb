#pragma once

#include <string>

namespace NChartfix::NRequestUrl {

// Percent-encodes every byte but the unreserved characters (letters, digits, "-", ".", "_", "~")
// and, when aKeepSlash, "/".
std::string PercentEncode(const std::string& aText, bool aKeepSlash);

// The update-service request for one file: the source URI, "?" (or "&" when the URI already has a
// query), "uri=" and the encoded relative path, then "&key=" and the key when one is given.
// Throws Veltor::Nds::Update::Exception::UpdateSourceError for a path that could leave the
// service's folder (see NFiles::IsSafeRelativeName). The result holds the access key: never log it.
std::string Build(const std::string& aSourceUri, const std::string& aRelativePath,
                  const std::string& aAccessKey);

} // namespace NChartfix::NRequestUrl
