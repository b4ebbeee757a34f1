// The whole public API of libkestravo: #include <kestravo/kestravo.h> and
// link with -lkestravo (pkg-config kestravo) or kestravo::kestravo
// (find_package(kestravo)). Every function is thread-safe: none keeps state
// between calls, and each answer is a value the caller owns.
#pragma once

#include "kestravo/Error.h"
#include "kestravo/Export.h"
#include "kestravo/Laws.h"
#include "kestravo/Version.h"
