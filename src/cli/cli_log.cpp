/*
 * Copies the info window's text to standard output without carriage returns, then empties the info
 * window.
 */
#include "cli/cli_log.h"

#include <cstdio>
#include <string>

#include "shared/info_window.h"

void PrintLogSoFar()
{
    std::string text = g_pInfoWindow->GetText();
    g_pInfoWindow->ClearOutput();
    std::erase(text, '\r');
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}
