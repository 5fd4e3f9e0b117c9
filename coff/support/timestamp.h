// The clock of the tools' time stamps and their calendar text. currentTime
// honours SOURCE_DATE_EPOCH.
#ifndef TIMESTAMP_H
#define TIMESTAMP_H

#include <cstdint>
#include <ctime>
#include <string>

// The time to stamp on an output: SOURCE_DATE_EPOCH when it is set to a
// decimal number of seconds, else the current time.
std::time_t currentTime();
// Local calendar text of a time: "Tue May 14 10:30:00 2002" (C locale, the
// day of the month padded with a blank), without a line break.
std::string calendarText(std::time_t when);

#endif
