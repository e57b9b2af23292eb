#pragma once

// Marks the classes and functions that the shared library Chartfix exports; everything else in
// the library is hidden.
#if defined(_WIN32)
#if defined(CHARTFIX_BUILDING)
#define CHARTFIX_API __declspec(dllexport)
#else
#define CHARTFIX_API __declspec(dllimport)
#endif
#else
#define CHARTFIX_API __attribute__((visibility("default")))
#endif

#if defined(__GNUC__)
#define CHARTFIX_PRINTF_FORMAT(formatIndex, firstArgument)                                                   \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define CHARTFIX_PRINTF_FORMAT(formatIndex, firstArgument)
#endif
