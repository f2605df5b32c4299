// The product's own texts: version, notice line and home page, shown in the start-up report
// and the About box. Kept in one place so that both show the same.
#pragma once

inline constexpr const char* TAVRINE_VERSION = "3.9.0";
inline constexpr const char* TAVRINE_NOTICE = "(C) Tavrine developers";
inline constexpr const char* TAVRINE_HOME_PAGE = "https://tavrine.example/";
