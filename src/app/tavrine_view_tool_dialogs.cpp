// The measuring dialog, the move-ordering analysis and the book commands.
#include "app/tavrine_view.h"

void CTavrineView::CreateToolCommands()
{
}
