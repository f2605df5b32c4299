// The measuring dialog and the move-ordering analysis.
#include "app/tavrine_view.h"

void CTavrineView::CreateToolCommands()
{
}
