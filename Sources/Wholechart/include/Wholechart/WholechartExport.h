#pragma once

// Marks what the shared library Wholechart exports; everything else stays inside it.
#if defined(_WIN32)
#if defined(WHOLECHART_BUILDING)
#define WHOLECHART_API __declspec(dllexport)
#else
#define WHOLECHART_API __declspec(dllimport)
#endif
#else
#define WHOLECHART_API __attribute__((visibility("default")))
#endif
