// CTurnClock: the time of the running turn. Started when a mover gets the turn, read by the game flow
// when the move comes and by the window for the running clocks. Steady clock under a lock; the "now"
// can be replaced by tests.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>

class CTurnClock {
public:
    using Clock = std::chrono::steady_clock;

    void Restart();
    // Whole seconds since the last restart.
    int ElapsedSeconds() const;
    // What a move is charged when it brings no time of its own: the elapsed whole seconds, at least 1.
    int ChargedSeconds() const;
    // Replaces the source of "now" (tests); an empty function restores the steady clock.
    void SetNow(std::function<Clock::time_point()> fnNow);

private:
    Clock::time_point Now() const;

    mutable std::mutex m_lock;
    Clock::time_point m_start = Clock::now();
    std::function<Clock::time_point()> m_fnNow;
};
