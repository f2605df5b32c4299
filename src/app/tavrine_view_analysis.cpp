// The analysis searches of the study and debug menus, the book moves of the position, the hash clear, and the search-tree and position-check commands.
#include "app/tavrine_view.h"

void CTavrineView::CreateAnalysisCommands()
{
}
