/*
 * Measures the running turn on the steady clock, or on a replaced source of "now", with one mutex
 * around the start point; a move with no time of its own is charged the elapsed whole seconds,
 * never less than 1.
 */
#include "game/turn_clock.h"

#include <algorithm>

CTurnClock::Clock::time_point CTurnClock::Now() const
{
    return m_fnNow ? m_fnNow() : Clock::now();
}

void CTurnClock::Restart()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_start = Now();
}

int CTurnClock::ElapsedSeconds() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - m_start).count();
    // A replaced "now" earlier than the start gives 0 rather than a negative count.
    return static_cast<int>(std::max<long long>(0, elapsed));
}

int CTurnClock::ChargedSeconds() const
{
    return std::max(1, ElapsedSeconds());
}

void CTurnClock::SetNow(std::function<Clock::time_point()> fnNow)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_fnNow = std::move(fnNow);
    m_start = Now();
}
