// IGameSearch: the engine as the game flow uses it. CDoorGameSearch is the program's, over the search's
// front door (CSearchDoor); tests give a scripted stand-in. A search started with Start ends with one
// WM_SEARCH_FINISH to the flow's window, after which TakeResult hands over its result once.
#pragma once
#include <string>

#include "search/search_request.h"

class CSearchDoor;

class IGameSearch {
public:
    virtual ~IGameSearch() = default;
    // Starts a search; the tag comes back with its result (the flow's game generation).
    virtual void Start(const CSearchRequest& request, int nTag) = 0;
    // Ends a running search; it posts nothing.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // The result whose finish message came, with the tag of its Start; false when none waits.
    virtual bool TakeResult(CSearchResult& out, int* pTag) = 0;
    // The hash tables and the evaluation cache cleared (a new game, a study search). The search threads
    // read and lock their cells: the caller stops the running search first.
    virtual void ClearTables() = 0;
    // The engine's random-book mode.
    virtual void SetRandomBook(int bOn) = 0;
    // The running search's progress line for the status bar; false when there is none to show (no
    // search, no percent yet, or a predicted-move search).
    virtual bool GetProgressText(std::string* pOut) const = 0;
};

// Over the program's door and its controller g_pSearch and engine state g_pEngineData.
class CDoorGameSearch : public IGameSearch {
public:
    explicit CDoorGameSearch(CSearchDoor& door) : m_Door(door) {}
    void Start(const CSearchRequest& request, int nTag) override;
    void Stop() override;
    bool IsRunning() const override;
    bool TakeResult(CSearchResult& out, int* pTag) override;
    void ClearTables() override;
    void SetRandomBook(int bOn) override;
    bool GetProgressText(std::string* pOut) const override;

private:
    CSearchDoor& m_Door;
    int m_nTag = 0;  // the tag of the latest Start: the door keeps only that search's result
};
