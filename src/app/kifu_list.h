// The lines of the view's record list (no Qt): "  0 開始局面", then per record entry the move number,
// the move, its own seconds and the mover's cumulative time, and what the position's comment yields: the
// evaluation and the marks of a bad, dubious, good or book move.
#pragma once
#include <string>
#include <vector>

class CTavrineDoc;

// The whole list, line n belonging to the position after move n. Re-reads the evaluations found in the
// comments into doc.m_nEval[1..entries] (0 where a comment gives none).
std::vector<std::string> BuildKifuList(CTavrineDoc& doc);

// The line of record entry nIndex (0-based) without the comment part, as a move appended during a
// game shows it. Empty for an index outside the record.
std::string FormatKifuListMoveLine(const CTavrineDoc& doc, int nIndex);
