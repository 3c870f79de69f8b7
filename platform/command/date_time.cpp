// DATE and TIME: the session's date and time, and the question for new ones. The session's
// clock is the host's, which the session cannot set: a new date or time is checked as DOS
// checks it and then refused with a message, and an empty answer keeps what there is.
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "drives.h"
#include "interpreter.h"
#include "internal_commands.h"
#include "parser.h"

namespace command {

namespace {

struct Date {
    int year, month, day;
};

struct Clock {
    int hour, minute, second, hundredths;
};

std::tm now(int *hundredths) {
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    *hundredths = static_cast<int>(tv.tv_usec / 10000);
    return tm;
}

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// Up to `maxDigits` digits at s[i]; -1 when there are none.
int number(std::string_view s, std::size_t &i, std::size_t maxDigits) {
    std::size_t start = i;
    int n = 0;
    while (i < s.size() && i - start < maxDigits && s[i] >= '0' && s[i] <= '9')
        n = n * 10 + (s[i++] - '0');
    return i == start ? -1 : n;
}

// mm-dd-yy or mm-dd-yyyy, the parts separated by '-', '/' or '.'; years 80 to 99 are of the
// 1900s, 00 to 79 of the 2000s, and DOS knows 1980 to 2099 only.
std::optional<Date> parseDate(std::string_view text) {
    text = trim(text);
    std::size_t i = 0;
    int part[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= text.size() || (text[i] != '-' && text[i] != '/' && text[i] != '.'))
                return std::nullopt;
            ++i;
        }
        std::size_t start = i;
        part[k] = number(text, i, k == 2 ? 4 : 2);
        if (part[k] < 0 || (k == 2 && i - start != 2 && i - start != 4)) return std::nullopt;
        if (k == 2 && i - start == 2) part[k] += part[k] >= 80 ? 1900 : 2000;
    }
    if (i != text.size()) return std::nullopt;
    Date d{part[2], part[0], part[1]};
    if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > daysIn(d.month, d.year))
        return std::nullopt;
    return d;
}

// hours[:minutes[:seconds[.hundredths]]], then A or P for a 12-hour time.
std::optional<Clock> parseTime(std::string_view text) {
    text = trim(text);
    std::size_t i = 0;
    Clock c{0, 0, 0, 0};
    int *fields[] = {&c.hour, &c.minute, &c.second, &c.hundredths};
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (i >= text.size() || (text[i] != ':' && text[i] != '.')) break;
            ++i;
        }
        *fields[k] = number(text, i, 2);
        if (*fields[k] < 0) return std::nullopt;
    }
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size()) {
        char m = upper(text.substr(i, 1))[0];
        if (m != 'A' && m != 'P') return std::nullopt;
        ++i;
        if (i < text.size() && upper(text.substr(i, 1)) == "M") ++i;
        if (c.hour < 1 || c.hour > 12) return std::nullopt;
        if (c.hour == 12) c.hour = 0;
        if (m == 'P') c.hour += 12;
    }
    if (trim(text.substr(i)).size() != 0) return std::nullopt;
    if (c.hour > 23 || c.minute > 59 || c.second > 59 || c.hundredths > 99) return std::nullopt;
    return c;
}

std::string currentDate() {
    int hundredths;
    std::tm tm = now(&hundredths);
    char buf[64];
    std::strftime(buf, sizeof buf, "Current date is %a %m-%d-%Y", &tm);
    return buf;
}

std::string currentTime() {
    int hundredths;
    std::tm tm = now(&hundredths);
    int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Current time is %2d:%02d:%02d.%02d%c", hour, tm.tm_min,
                  tm.tm_sec, hundredths, tm.tm_hour < 12 ? 'a' : 'p');
    return buf;
}

bool isToday(const Date &d) {
    int hundredths;
    std::tm tm = now(&hundredths);
    return d.year == tm.tm_year + 1900 && d.month == tm.tm_mon + 1 && d.day == tm.tm_mday;
}

// Asks for a new value until one is valid, the answer is empty or the input ends; gives the
// valid answer, if any. `given` is the value typed after the command, checked first.
template <typename Parse>
auto ask(Interpreter &in, std::string_view given, const char *question, const char *invalid,
         Parse parse) -> decltype(parse(given)) {
    std::optional<std::string> answer;
    if (!trim(given).empty()) answer = std::string(given);
    for (;;) {
        if (!answer) {
            in.console().text(question);
            answer = in.console().readLine();
            // A terminal shows what was typed; an answer from a file is shown as DOS shows
            // what its line input reads.
            if (!::isatty(in.console().in())) in.console().text(answer.value_or("") + "\n");
            if (!answer || trim(*answer).empty()) return std::nullopt;
        }
        if (auto value = parse(*answer)) return value;
        in.console().line(invalid);
        answer.reset();
    }
}

}  // namespace

int dateCommand(Interpreter &in, std::string_view tail) {
    std::string_view given = afterDelimiter(tail);
    if (trim(given).empty()) in.console().line(currentDate());
    auto date = ask(in, given, "Enter new date (mm-dd-yy): ", "Invalid date", parseDate);
    if (!date || isToday(*date)) return 0;
    in.console().line("Cannot set the date: the session keeps the host's clock");
    return 1;
}

int timeCommand(Interpreter &in, std::string_view tail) {
    std::string_view given = afterDelimiter(tail);
    if (trim(given).empty()) in.console().line(currentTime());
    auto time = ask(in, given, "Enter new time: ", "Invalid time", parseTime);
    if (!time) return 0;
    in.console().line("Cannot set the time: the session keeps the host's clock");
    return 1;
}

}  // namespace command
