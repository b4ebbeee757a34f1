// KESTRAVO_API marks what the library exports: the functions and the error
// type of the public headers. Everything else in libkestravo is compiled
// with hidden visibility, so a shared object that links the library in
// exports the API and nothing of the library's insides.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KESTRAVO_API __attribute__((visibility("default")))
#else
#define KESTRAVO_API
#endif
