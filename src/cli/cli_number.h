// Numbers on the tavrine-cli command line, read strictly: the whole argument is the number (no blanks,
// no sign but a leading minus, no trailing characters), within the bounds the command gives, so that a
// mistyped or huge value is an error with a message instead of a wrapped, truncated or ruinous count.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "shared/utility.h"  // ParseWholeNumber: a whole decimal number from nMin to nMax

// A decimal number of plain notation ("1", "0.5", ".25"; no exponent, infinity or NaN) from dMin to dMax.
bool ParseDecimal(const std::string& text, double dMin, double dMax, double& value);

// As ParseWholeNumber and ParseDecimal; a refused value is reported on standard error as
// "COMMAND: WHAT must be a whole number from MIN to MAX (not 'TEXT')".
bool ReadWholeNumberArg(const char* szCommand, const char* szWhat, const std::string& text, int nMin, int nMax,
                        int& value);
bool ReadDecimalArg(const char* szCommand, const char* szWhat, const std::string& text, double dMin, double dMax,
                    double& value);

// Whole numbers given in order without option names ("[POSITIONS [ROUNDS]]"): args[i] is read into the i-th
// count, those not given keep their defaults. False, with the message, on a refused value or more
// arguments than counts.
struct CCliCount {
    const char* szName;
    int nMin;
    int nMax;
    int* pValue;
};
bool ReadCountArgs(const char* szCommand, const std::vector<std::string>& args,
                   std::initializer_list<CCliCount> counts);
