// The kifu analysis and the benchmark of the study menu.
#include "app/tavrine_view.h"

void CTavrineView::CreateKifuAnalysisCommands()
{
}
