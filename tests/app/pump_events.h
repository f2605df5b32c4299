// Lets the event loop run until a condition holds (queued reports of worker
// threads arrive), at most ten seconds.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool PumpUntil(const std::function<bool()>& fnDone)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fnDone();
}
