// The whole public API of libkestravo: #include <kestravo/kestravo.h> and
// link with -lkestravo (pkg-config kestravo) or kestravo::kestravo
// (find_package(kestravo)). Every function is thread-safe: none keeps state
// between calls, and each answer is a value the caller owns.
#pragma once

#include "kestravo/Answer.h"
#include "kestravo/Error.h"
#include "kestravo/Export.h"
#include "kestravo/Figures.h"
#include "kestravo/Laws.h"
#include "kestravo/Map.h"
#include "kestravo/Question.h"
#include "kestravo/Version.h"
