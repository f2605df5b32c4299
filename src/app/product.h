// The product's own texts: version, notice line, home page and product page, shown in the start-up
// report, the About box and the web-page commands. Kept in one place so that all show the same.
#pragma once

inline constexpr const char* TAVRINE_VERSION = "3.9.0";
inline constexpr const char* TAVRINE_NOTICE = "(C) Tavrine developers";
inline constexpr const char* TAVRINE_HOME_PAGE = "https://tavrine.example/";
inline constexpr const char* TAVRINE_PRODUCT_PAGE = "https://tavrine.example/download/";
