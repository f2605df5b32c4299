// The program's version as the record texts and the default engine names carry it.
#pragma once

inline constexpr const char* TAVRINE_RECORD_VERSION = "3.9.0";
