#include "tools/even_board_list.h"

CEvenBoardListResult MakeEvenBoardList(const std::string&, const std::string&, std::uint32_t,
                                       const CEvenBoardListHooks&, const CToolRun&)
{
    return {};
}
