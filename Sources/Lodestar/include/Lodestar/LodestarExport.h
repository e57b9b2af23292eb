#pragma once

// Marks what the shared library Lodestar exports; everything else stays inside it.
#if defined(_WIN32)
#if defined(LODESTAR_BUILDING)
#define LODESTAR_API __declspec(dllexport)
#else
#define LODESTAR_API __declspec(dllimport)
#endif
#else
#define LODESTAR_API __attribute__((visibility("default")))
#endif
