// The learning dialogs of the debug menu.
#include "app/tavrine_view.h"

void CTavrineView::CreateLearningCommands()
{
}
