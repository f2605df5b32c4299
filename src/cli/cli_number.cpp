/*
 * Reads command-line numbers strictly. ParseDecimal screens the characters before std::from_chars
 * converts them. The Read...Arg functions add a standard-error message to ParseWholeNumber or
 * ParseDecimal. ReadCountArgs applies ReadWholeNumberArg to positional arguments, paired in order
 * with the given counts.
 */
#include "cli/cli_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseDecimal(const std::string& text, double dMin, double dMax, double& value)
{
    // Digits with at most one point, and at least one digit: what from_chars would also read as
    // "inf", "nan", an exponent or a hexadecimal number is refused before it is read.
    std::size_t nDigits = 0, nPoints = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (IsDigit(c))
            nDigits++;
        else if (c == '.')
            nPoints++;
        else if (!(c == '-' && i == 0))
            return false;
    }
    if (nDigits == 0 || nPoints > 1)
        return false;
    double d = 0;
    const char* const pEnd = text.data() + text.size();
    // The fixed format reads no exponent. "0.5" gives 0.5, and "-0.5" is read but fails the range
    // check when dMin is 0.
    const auto [ptr, ec] = std::from_chars(text.data(), pEnd, d, std::chars_format::fixed);
    // A digit string too large for a double makes from_chars report an error. value is left
    // untouched on every refusal.
    if (ec != std::errc() || ptr != pEnd || !std::isfinite(d) || d < dMin || d > dMax)
        return false;
    value = d;
    return true;
}

bool ReadWholeNumberArg(const char* szCommand, const char* szWhat, const std::string& text, int nMin, int nMax,
                        int& value)
{
    if (ParseWholeNumber(text, nMin, nMax, value))
        return true;
    std::fprintf(stderr, "%s: %s must be a whole number from %d to %d (not '%s')\n", szCommand, szWhat, nMin, nMax,
                 text.c_str());
    return false;
}

bool ReadDecimalArg(const char* szCommand, const char* szWhat, const std::string& text, double dMin, double dMax,
                    double& value)
{
    if (ParseDecimal(text, dMin, dMax, value))
        return true;
    std::fprintf(stderr, "%s: %s must be a decimal number from %g to %g (not '%s')\n", szCommand, szWhat, dMin, dMax,
                 text.c_str());
    return false;
}

bool ReadCountArgs(const char* szCommand, const std::vector<std::string>& args,
                   std::initializer_list<CCliCount> counts)
{
    // The first argument past the counts is named: with two counts and three arguments, args[2] is
    // reported.
    if (args.size() > counts.size()) {
        std::fprintf(stderr, "%s: unexpected '%s'\n", szCommand, args[counts.size()].c_str());
        return false;
    }
    std::size_t i = 0;
    for (const CCliCount& count : counts) {
        // A count with no argument is skipped, and *pValue keeps what the caller set. i advances
        // for every count, so args[i] stays paired with the i-th count.
        if (i < args.size() &&
            !ReadWholeNumberArg(szCommand, count.szName, args[i], count.nMin, count.nMax, *count.pValue))
            return false;
        i++;
    }
    return true;
}
