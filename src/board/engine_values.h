// The engine values the board code reads (the root position, the level, the mate-search flag, the
// progress weights and the parameter rows of the exchange evaluation), and the one pointer to the engine
// state through which every layer reaches them. The layers above derive their own values from this
// struct (eval/eval_values.h, then CEngineData in search/engine_data.h) and read the same pointer at their
// own type; the search fills the values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "board/phase_param.h"

// Rows of zeros for the exchange evaluation without parameters (no engine state), one spare word in front.
inline constexpr std::int16_t g_nNoExchangeWords[1 + 8 * 18] = {};

// The piece and hand values of the exchange evaluation, as rows of the evaluation parameters; all zero
// until the evaluation values point them at their parameters. The word before the hand row must be
// readable: a count of 0 reads it and keeps none of it.
struct CExchangeParams {
    const std::int16_t* m_pPieceValue = g_nNoExchangeWords + 1;  // [8 kind][2 unpromoted, promoted]
    const std::int16_t* m_pHandValue = g_nNoExchangeWords + 1;   // [8 kind][18]: n pieces in hand at column n - 1
};

struct CBoardEngineValues {
    CBoard m_Board{};                           // root position of the current search
    int m_nLevel = 1;                           // level of the current search, 1..47
    int m_bTsumeSearch = 0;                     // 1 while the search kind is SEARCH_TSUME
    std::int16_t PhaseParam[PHASE_PARAM_NUM]{};  // progress weights
    CExchangeParams m_ExchangeParams;            // set by the evaluation values to their parameters

    CBoardEngineValues() = default;
    CBoardEngineValues(const CBoardEngineValues&) = delete;
    CBoardEngineValues& operator=(const CBoardEngineValues&) = delete;
};

// The engine state: null before it is created at start-up and after it is freed at exit. The object
// behind it is always the search's CEngineData, and only search/engine_data.h's g_pEngineData writes it.
inline CBoardEngineValues* g_pEngineValues = nullptr;

// g_pEngineValues read at the static type of a layer above the board (a struct derived from
// CBoardEngineValues): no state of its own, every use one load of the pointer.
template <class TValues>
class CEngineValuesRef {
public:
    static TValues* Get()
    {
        static_assert(std::is_base_of_v<CBoardEngineValues, TValues>);
        return static_cast<TValues*>(g_pEngineValues);
    }
    TValues* operator->() const { return Get(); }
    TValues& operator*() const { return *Get(); }
    operator TValues*() const { return Get(); }

    friend bool operator==(CEngineValuesRef, std::nullptr_t) { return g_pEngineValues == nullptr; }
    friend bool operator==(CEngineValuesRef, const TValues* p) { return Get() == p; }
};
