#pragma once

// Marks the classes that the shared library Logger exports.
#if defined(_WIN32)
#if defined(LOGGER_BUILDING)
#define LOGGER_API __declspec(dllexport)
#else
#define LOGGER_API __declspec(dllimport)
#endif
#else
#define LOGGER_API __attribute__((visibility("default")))
#endif
