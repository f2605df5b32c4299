// The debug displays of the position and the position transforms.
#include "app/tavrine_view.h"

void CTavrineView::CreateDebugDisplayCommands()
{
}
