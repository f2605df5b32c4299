// The shared log as tavrine-cli shows it: what was written so far goes to standard output.
#pragma once

// The log written so far, with this platform's line ends, printed and emptied.
void PrintLogSoFar();
