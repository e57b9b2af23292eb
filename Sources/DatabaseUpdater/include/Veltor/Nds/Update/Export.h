#pragma once

// Marks the classes and functions that the shared library zelko exports.
#if defined(_WIN32)
#if defined(ZELKO_BUILDING)
#define ZELKO_API __declspec(dllexport)
#else
#define ZELKO_API __declspec(dllimport)
#endif
#else
#define ZELKO_API __attribute__((visibility("default")))
#endif
