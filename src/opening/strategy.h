// Strategy recognition: the castles (囲い) and opening strategies (戦型) of "Data/Strategy.dat", each a
// pattern of square conditions that a move completes. CStrategyManager::Judge names the first pattern, in
// file order, that a move completes. Records are read-only after loading.
#pragma once
#include <cstdint>
#include <string>

#include "board/board.h"

class CDataTextReader;

constexpr const char* STRATEGY_FILE_NAME = "Strategy.dat";  // in the data folder
constexpr int STRATEGY_MAX = 140;
constexpr int STRATEGY_COND_MAX = 40;
constexpr int STRATEGY_JUDGE_TESU_MAX = 60;  // nothing is recognised from this ply on

// A square condition: bits 8..15 the square, 0..2 the kind, 3 promoted, 4 owner, 5 the piece of the
// recognising move, 6 a piece is required (clear: the square must be free).
constexpr std::uint16_t STRATEGY_COND_CODE = 0x1F;  // kind, promoted and owner: laid out as a piece code
constexpr std::uint16_t STRATEGY_COND_NARI = 0x08;
constexpr std::uint16_t STRATEGY_COND_OWNER = 0x10;
constexpr std::uint16_t STRATEGY_COND_MARK = 0x20;
constexpr std::uint16_t STRATEGY_COND_PIECE = 0x40;
constexpr int StrategyCondPos(std::uint16_t cond) { return cond >> 8; }

enum { STRATEGY_TYPE_FORM = 0, STRATEGY_TYPE_SENKEI = 1 };
constexpr int STRATEGY_TURN_ANY = 9;
constexpr int STRATEGY_COND_KAKU_KOUKAN = 1;  // m_nCond bit 0: both players hold a bishop in hand

class CStrategy {
public:
    CStrategy();
    // Reads one record up to its "</STRATEGY>" line. 1 when a record was completed; 0 at the end of the
    // file or after an error (logged), which ends the loading of the file. The record is changed only when
    // it completes.
    int Load(CDataTextReader& file);
    // 1 when the move completes the pattern on the position before the move.
    int IsMatch(const CBoard& board, const CSST* pSST) const;
    // "▲囲い: 名前" / "△戦型: 名前", the mark for the side to move in the position before the move.
    void GetText(std::string& out, const CBoard& board) const;
    void Dump() const;

    std::string m_strStrategyName;
    int m_nType;
    int m_nTurn;
    int m_nMaxNum;
    int m_nCond;
    std::uint8_t m_nLastSrcPos[2];
    int m_nCondNum;
    std::uint16_t m_nCondition[2][STRATEGY_COND_MAX];

private:
    int ReadDiagram(const std::string& diagram, bool& bMark);
};

class CStrategyManager {
public:
    // Loads GetExeDir() + "Data/Strategy.dat".
    CStrategyManager();
    // Loads the given file (tests and tools).
    explicit CStrategyManager(const std::string& path);
    CStrategyManager(const CStrategyManager&) = delete;
    CStrategyManager& operator=(const CStrategyManager&) = delete;

    // The first record, in file order, that the move completes; null from ply 60 on or when none does.
    const CStrategy* Judge(const CBoard& board, const CSST* pSST) const;
    int GetStrategyNum() const { return m_nStrategyNum; }
    // Why the file was not read whole (not opened, or stopped at a cut or bad record, the records before it
    // kept), in words for the person using the program; empty when it was.
    const std::string& GetLoadError() const { return m_strLoadError; }
    const CStrategy& GetStrategy(int i) const { return m_Strategy[i]; }
    void Dump() const;

    int m_nStrategyNum;
    CStrategy m_Strategy[STRATEGY_MAX];

private:
    std::string m_strLoadError;
    void Load(const std::string& path);
};
