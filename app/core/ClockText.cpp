#include "ClockText.h"

#include <cmath>

namespace {

constexpr long long MillisecondsPerDay = 24LL * 60 * 60 * 1000;

// strftime returns 0 when the result does not fit, which gives an empty string.
std::string Formatted(const char* Format, const std::tm& Fields) {
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, Format, &Fields);
    return {text, length};
}

long long MillisecondsOf(double Days) {
    return std::llround(Days * static_cast<double>(MillisecondsPerDay));
}

} // namespace

TLocalTime LocalTimeOf(std::chrono::system_clock::time_point Moment) {
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(Moment.time_since_epoch()).count();
    auto seconds = static_cast<std::time_t>(since / 1000);
    auto milliseconds = static_cast<int>(since % 1000);
    // Division truncates toward zero, so a moment before the epoch needs a borrow: -1 ms gives 0 s
    // and -1 ms, which becomes -1 s and 999 ms.
    if (milliseconds < 0) {
        --seconds;
        milliseconds += 1000;
    }
    TLocalTime time;
    localtime_r(&seconds, &time.Fields);
    time.Milliseconds = milliseconds;
    return time;
}

double TimeOfDay(const TLocalTime& Time) {
    const long long ms =
        ((Time.Fields.tm_hour * 60LL + Time.Fields.tm_min) * 60 + Time.Fields.tm_sec) * 1000 +
        Time.Milliseconds;
    return static_cast<double>(ms) / static_cast<double>(MillisecondsPerDay);
}

std::string ShortDateText(const std::tm& Fields) {
    return Formatted("%x", Fields);
}

std::string LongTimeText(const std::tm& Fields) {
    return Formatted("%X", Fields);
}

std::string ElapsedText(double StartTimeOfDay, double NowTimeOfDay) {
    long long ms =
        (MillisecondsOf(NowTimeOfDay) - MillisecondsOf(StartTimeOfDay)) % MillisecondsPerDay;
    if (ms < 0) {
        ms += MillisecondsPerDay;
    }
    const long long seconds = ms / 1000;
    std::tm clock{};
    clock.tm_hour = static_cast<int>(seconds / 3600);
    clock.tm_min = static_cast<int>(seconds / 60 % 60);
    clock.tm_sec = static_cast<int>(seconds % 60);
    return LongTimeText(clock);
}
