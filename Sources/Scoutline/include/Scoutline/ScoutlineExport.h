#pragma once

// Marks what the shared library Scoutline exports.
#if defined(_WIN32)
#if defined(SCOUTLINE_BUILDING)
#define SCOUTLINE_API __declspec(dllexport)
#else
#define SCOUTLINE_API __declspec(dllimport)
#endif
#else
#define SCOUTLINE_API __attribute__((visibility("default")))
#endif
