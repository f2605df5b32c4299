#include "tools/tsume_maker.h"

CTsumeMakerResult MakeTsumeProblems(const std::string&, const std::string&, IToolSearch&, const CTsumeMakerHooks&,
                                    const CToolRun&)
{
    return {};
}
