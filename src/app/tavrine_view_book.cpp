// The "定跡" menu: reloading, saving, registering and clearing the books, and the book evaluation.
#include "app/tavrine_view.h"

void CTavrineView::CreateBookCommands()
{
}
