// The benchmark's thread factor table: its estimate of the speed of n search threads against one,
// indexed by the thread count (entry 0 unused).
#pragma once
#include "search/search.h"

inline constexpr double kThreadFactor[SEARCH_THREAD_MAX + 1] = {1.0, 1.0, 1.6, 2.1, 2.5, 2.7, 2.9, 3.1, 3.3};
