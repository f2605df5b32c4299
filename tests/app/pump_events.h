// Lets the event loop run until a condition holds (queued reports of worker
// threads arrive); the bound only keeps a broken build from hanging, so it is wide enough for a loaded
// two-core machine.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool PumpUntil(const std::function<bool()>& fnDone, int nMaxMilliseconds = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone() && timer.elapsed() < nMaxMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fnDone();
}
