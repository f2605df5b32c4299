// The engine for a view or tool test: one search thread, small tables, no books, no output window or
// search-tree model; the settings file is written into the test's folder.
#pragma once
#include "../platform/temp_dir.h"
#include "search/program_objects.h"

inline void CreateSmallEngine(CProgramObjects& objects, const CTempDir& dir)
{
    dir.Write("Tavrine.ini", "[SETTING]\nHASH_SIZE=10\nTHREAD_NUM=1\n");
    CProgramObjectsOptions options;
    options.strIniPath = dir.Path("Tavrine.ini");
    options.bOutput = options.bTreeView = options.bBooks = false;
    options.nSearchThreads = 1;
    objects.CreateBasics(options);
    objects.CreateEngine(options);
}
