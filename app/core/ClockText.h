// Dates and times as the window shows them: the C library's locale formats,
// and times of day held as fractions of a day.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

// The local date and time of a moment, to the millisecond.
struct TLocalTime {
    std::tm Fields{};
    int Milliseconds = 0;
};

TLocalTime LocalTimeOf(std::chrono::system_clock::time_point Moment);

// The time of day in days: 0 or more and below 1.
double TimeOfDay(const TLocalTime& Time);

// The locale's short date ("%x") and long time ("%X").
std::string ShortDateText(const std::tm& Fields);
std::string LongTimeText(const std::tm& Fields);

// The time from Start to Now, both times of day, as a clock time in the long
// time format: modulo 24 hours, so a run across midnight shows its duration.
std::string ElapsedText(double StartTimeOfDay, double NowTimeOfDay);
