#pragma once
#include <cmath>
#include <ctime>

// The process clock and sleep, shared by the platform layers and the engine
// (its GetTimeSinceStartup and Thread::Sleep are these), so both read one
// clock from one start.
//
// Header only: the start time is a function-local static of an inline
// function, one instance for the whole program.

// Seconds on the monotonic clock; 0 at the first call in the process.
inline double PlatformTimeSinceStartup()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const double now = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    static const double s_Start = now; // the first caller's time: it reads 0
    return now - s_Start;
}

// The interval PlatformSleep hands to nanosleep: whole seconds rounded down
// and the rest at microsecond resolution. NaN and negative intervals come
// out negative, which nanosleep refuses at once.
inline timespec PlatformSleepInterval(double seconds)
{
    if (std::isnan(seconds) || seconds < 0.0)
    {
        timespec refused;
        refused.tv_sec = -1;
        refused.tv_nsec = 0;
        return refused;
    }
    const double kLongestSleep = 2147483647.0;
    if (seconds > kLongestSleep)
        seconds = kLongestSleep;
    // Whole seconds are taken in double precision: rounding through float
    // would push large or nearly whole values past the next second and give
    // nanosleep a fraction it refuses.
    double whole = std::floor(seconds);
    long nanoseconds = static_cast<long>(static_cast<int>((seconds - whole) * 1000000.0)) * 1000;
    if (nanoseconds > 999999999)
        nanoseconds = 999999999;
    timespec interval;
    interval.tv_sec = static_cast<time_t>(whole);
    interval.tv_nsec = nanoseconds;
    return interval;
}

inline void PlatformSleep(double seconds)
{
    timespec interval = PlatformSleepInterval(seconds);
    nanosleep(&interval, nullptr);
}
