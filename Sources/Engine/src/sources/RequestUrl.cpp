/*
 * Builds the address of a single file request, encoding the path and key so that their characters
 * cannot be read as query syntax. The source URI itself is copied as it stands.
 */
#include "RequestUrl.h"

#include "files/SafePath.h"

namespace NChartfix::NRequestUrl {

namespace {

bool IsUnreserved(unsigned char aByte)
{
    return (aByte >= 'A' && aByte <= 'Z') || (aByte >= 'a' && aByte <= 'z') ||
           (aByte >= '0' && aByte <= '9') || aByte == '-' || aByte == '.' || aByte == '_' || aByte == '~';
}

} // namespace

std::string PercentEncode(const std::string& aText, bool aKeepSlash)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(aText.size());
    for (const char c : aText) {
        // Bytes from 0x80 up may be negative as plain char, and the shift would then give an index
        // outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || (aKeepSlash && byte == '/')) {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: a space, 0x20, becomes "%20".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string Build(const std::string& aSourceUri, const std::string& aRelativePath,
                  const std::string& aAccessKey)
{
    NFiles::CheckSafeRelativeName(aRelativePath);
    std::string url = aSourceUri;
    // "svc?a=1" and "maps/a b" give "svc?a=1&uri=maps/a%20b".
    url += aSourceUri.find('?') == std::string::npos ? '?' : '&';
    url += "uri=" + PercentEncode(aRelativePath, true);
    // A slash in the key is encoded too, so "a/b" is sent as "a%2Fb".
    if (!aAccessKey.empty())
        url += "&key=" + PercentEncode(aAccessKey, false);
    return url;
}

} // namespace NChartfix::NRequestUrl
