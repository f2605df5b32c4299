#include "app/kifu_list.h"

#include "records/tavrine_doc.h"

std::vector<std::string> BuildKifuList(CTavrineDoc& doc)
{
    (void)doc;
    return {"  0 開始局面"};
}

std::string FormatKifuListMoveLine(const CTavrineDoc& doc, int nIndex)
{
    (void)doc;
    (void)nIndex;
    return {};
}
