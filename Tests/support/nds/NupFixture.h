#pragma once

#include <string>

namespace TestSupport {

// The tables of an NUP update package, empty.
extern const char* const kNupSchema;

// Creates an NUP package at path: the package tables, then the rows that contentSql inserts.
void makeNupPackage(const std::string& path, const std::string& contentSql);

} // namespace TestSupport
