// Small readings of the peer's lines shared by the protocol session: line words, player names, the
// login line as the log may show it, and a move's seconds.
#pragma once
#include <string>

#include "remote/tcp_text.h"  // MaskLoginLine, for the lines the protocol logs

// True when the line's first characters equal the word (exact, case-sensitive); a shorter line never does.
bool LineBegins(const std::string& line, const char* szWord);

// The longest player name a peer may give (bytes).
constexpr std::size_t PEER_NAME_MAX = 32;

// A name a peer may log in with: 1..32 characters of A-Z, a-z, 0-9, '_', '@', '.' and '-'.
bool IsValidPeerName(const std::string& name);
// A summary's name made fit to be a player name: the characters above only, at most 32 bytes.
std::string CleanPeerName(const std::string& name);

// The time ",T<n>" after a CSA move text or a special word ("%TORYO,T5"), in the sender's unit.
enum CsaTimeRead {
    CSA_TIME_NONE,       // no time after the move text
    CSA_TIME_OK,         // *pCount holds it ("T0" included)
    CSA_TIME_TOO_LARGE,  // more than nMaxCount: *pCount holds nMaxCount
};
CsaTimeRead ReadCsaMoveTime(const std::string& line, long long nMaxCount, long long* pCount);
// The line is written as a CSA move: a sign, two squares of digits, a piece code, and nothing after it
// but a time or a comment after a comma. Whether the move is legal is not looked at.
bool IsCsaMoveText(const std::string& line);
