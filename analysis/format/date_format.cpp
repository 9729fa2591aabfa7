/*
 * Turns a count of seconds into calendar text by walking a picture such as "dd-mmm-yyyy".
 * FormatCalendar sends weekday and month names to a table, and for other formats picks the picture
 * by type and width. FormatPicture then splits a date value into a civil date and the seconds left
 * in the day, or keeps a duration whole, and AppendField writes one run of equal letters at a
 * time. The days, hours and minutes share one seconds variable, each taking its part and leaving
 * the remainder, so a picture must name larger units before smaller ones.
 */
#include "format/date_format.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "format/print_format.h"

enum {
    SECONDS_PER_MINUTE = 60,
    SECONDS_PER_HOUR = 3600,
    SECONDS_PER_DAY = 86400,
    /* a two-digit year is read in the hundred years from this many years before today */
    EPOCH_YEARS_BACK = 69,
    FOUR_DIGIT_YEARS = 9999,
    /* SPSS counts seconds from the first day of the Gregorian calendar but one */
    CALENDAR_START_YEAR = 1582,
    CALENDAR_START_MONTH = 10,
    CALENDAR_START_DAY = 14,
    /* time() counts seconds from its start */
    UNIX_EPOCH_YEAR = 1970
};

/* Days from 1 March of year 0 of the proleptic Gregorian calendar, and back. */
static int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // The year is taken to start in March, so January and February belong to the one before and a
    // leap day comes last, where it shifts no other month.
    year -= month <= 2;
    // Division truncates towards zero, so a negative year is lowered by 399 first to land in the
    // era below.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t year_of_era = year - era * 400;
    // The months from March start at day (153 * m + 2) / 5: March is m = 0 and gives 0, April is m
    // = 1 and gives 155 / 5 = 31.
    int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era;
}

struct CivilDate {
    int64_t year;
    int month;
    int day;
    int year_day;     /* 1 for 1 January */
};

static CivilDate CivilFromDays(int64_t days)
{
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t day_of_era = days - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the corrections it would come to 400, a year too
    // many.
    int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t shifted_month = (5 * day_of_year + 2) / 153;
    CivilDate date;
    date.day = (int)(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    date.month = (int)(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    date.year = year_of_era + era * 400 + (date.month <= 2);
    date.year_day = (int)(DaysFromCivil(date.year, date.month, date.day) - DaysFromCivil(date.year, 1, 1) + 1);
    return date;
}

/* The first of the hundred years a two-digit year stands in, as PSPP's default: from
   this year's, in UTC. */
static int64_t EpochYear()
{
    int64_t days = (int64_t)floor((double)time(NULL) / SECONDS_PER_DAY);
    // In 2024 this gives 1955, so the two-digit years run from 1955 to 2054. The clock is read on
    // each call, so the same value may print differently in another year.
    return CivilFromDays(DaysFromCivil(UNIX_EPOCH_YEAR, 1, 1) + days).year - EPOCH_YEARS_BACK;
}

/* The short and the long picture of each format; the long one where the width holds it. */
static const char *Template(int32_t type, int32_t width)
{
    static const struct {
        int32_t type;
        const char *short_form;
        const char *long_form;
    } kTemplates[] = {
        {FORMAT_DATE, "dd-mmm-yy", "dd-mmm-yyyy"},
        {FORMAT_ADATE, "mm/dd/yy", "mm/dd/yyyy"},
        {FORMAT_EDATE, "dd.mm.yy", "dd.mm.yyyy"},
        {FORMAT_JDATE, "yyddd", "yyyyddd"},
        {FORMAT_SDATE, "yy/mm/dd", "yyyy/mm/dd"},
        {FORMAT_QYR, "q Q yy", "q Q yyyy"},
        {FORMAT_MOYR, "mmm yy", "mmm yyyy"},
        {FORMAT_WKYR, "ww WK yy", "ww WK yyyy"},
        {FORMAT_DATETIME, "dd-mmm-yyyy HH:MM", "dd-mmm-yyyy HH:MM:SS"},
        {FORMAT_YMDHMS, "yyyy-mm-dd HH:MM", "yyyy-mm-dd HH:MM:SS"},
        {FORMAT_MTIME, "MM", "MM:SS"},
        {FORMAT_TIME, "HH:MM", "HH:MM:SS"},
        {FORMAT_DTIME, "D HH:MM", "D HH:MM:SS"},
    };
    // DATE at width 11 gets the long picture, at 9 or 10 the short one. The short one is also
    // returned for widths too small for it, which FormatPicture turns into asterisks. The ":SS" of
    // a long picture counts only towards its length, since AppendMinutes writes the seconds.
    for (const auto &row : kTemplates)
        if (row.type == type)
            return width >= (int32_t)strlen(row.long_form) ? row.long_form : row.short_form;
    return NULL;
}

static bool IsDate(int32_t type)
{
    // These three are durations: they may be negative and have no calendar date.
    return type != FORMAT_MTIME && type != FORMAT_TIME && type != FORMAT_DTIME;
}

static const char *const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

/* The minutes, and the seconds with as many decimals as the width leaves room for. */
static bool AppendMinutes(double *seconds, const VariableFormat *format, std::string *out)
{
    char part[64];
    if (*seconds < 0)
        *out += '-';
    *seconds = fabs(*seconds);
    // With no hours field before it, as in MTIME, this is the whole duration in minutes, so 3725
    // seconds give "62:05".
    snprintf(part, sizeof part, "%02d", (int)floor(*seconds / SECONDS_PER_MINUTE));
    *out += part;
    double rest = fmod(*seconds, SECONDS_PER_MINUTE);
    int excess = format->width - (int)out->size();
    // MTIME has to show its seconds and overflows without room for ":05"; the other formats just
    // leave them out.
    if (excess < 0 || (format->type == FORMAT_MTIME && excess < 3))
        return false;
    if (excess == 3 || excess == 4 || (excess >= 5 && format->decimals == 0)) {
        snprintf(part, sizeof part, ":%02d", (int)rest);
        *out += part;
    } else if (excess >= 5) {
        // The colon, two digits and the point take four places. TIME10.2 has 5 left after "01:02",
        // so it shows one decimal, as ":05.2".
        int decimals = format->decimals < excess - 4 ? format->decimals : excess - 4;
        snprintf(part, sizeof part, ":%0*.*f", decimals + 3, decimals, rest);
        *out += part;
    }
    return true;
}

static bool AppendYear(int64_t year, int count, int32_t type, std::string *out)
{
    char part[32];
    if (count >= 4) {
        if (year <= FOUR_DIGIT_YEARS) {
            snprintf(part, sizeof part, "%04lld", (long long)year);
            *out += part;
            return true;
        }
        *out += "****";
        // In a date-time only the year becomes asterisks; for the other formats false makes the
        // whole field overflow.
        return type == FORMAT_DATETIME || type == FORMAT_YMDHMS;
    }
    int64_t offset = year - EpochYear();
    // Outside the hundred years two digits would name the wrong century, so the value counts as
    // overflow.
    if (offset < 0 || offset > 99)
        return false;
    snprintf(part, sizeof part, "%02d", (int)(year % 100));
    *out += part;
    return true;
}

/* One run of a picture letter; false where the value overflows the format, and *done
   once the minutes have ended the picture. */
static bool AppendField(int letter, int count, const CivilDate *date, double *seconds,
                        const VariableFormat *format, std::string *out, bool *done)
{
    char part[64];
    switch (letter) {
    case 'd':
        snprintf(part, sizeof part, count < 3 ? "%02d" : "%03d", count < 3 ? date->day : date->year_day);
        break;
    case 'm':
        if (count >= 3) {
            *out += kMonths[date->month - 1];
            return true;
        }
        snprintf(part, sizeof part, "%02d", date->month);
        break;
    case 'y':
        return AppendYear(date->year, count, format->type, out);
    case 'q':
        snprintf(part, sizeof part, "%d", (date->month - 1) / 3 + 1);
        break;
    case 'w':
        // Weeks run in sevens from 1 January whatever its weekday: day 7 is in week 1, day 8 in
        // week 2, day 365 in week 53.
        snprintf(part, sizeof part, "%2d", (date->year_day - 1) / 7 + 1);
        break;
    case 'D':
    case 'H': {
        // The first unit writes the sign and drops it from the seconds, so later ones don't repeat
        // it: -90000 in DTIME gives "-1 01:00". Hours aren't limited to 23 when no days come
        // first: 90000 in TIME is "25:00".
        double unit = letter == 'D' ? SECONDS_PER_DAY : SECONDS_PER_HOUR;
        if (*seconds < 0)
            *out += '-';
        *seconds = fabs(*seconds);
        snprintf(part, sizeof part, letter == 'D' ? "%*.0f" : "%0*.0f", count, floor(*seconds / unit));
        *seconds = fmod(*seconds, unit);
        break;
    }
    case 'M':
        *done = true;
        return AppendMinutes(seconds, format, out);
    default:
        // Separators, and the capitals of "Q" and "WK", stand for themselves.
        part[0] = (char)letter;
        part[1] = '\0';
        break;
    }
    *out += part;
    return true;
}

static bool FormatPicture(double value, const VariableFormat *format, const char *picture, std::string *text)
{
    CivilDate date = {};
    double seconds = value;
    if (IsDate(format->type)) {
        // Zero and below have no date to show; the first day starts just above zero, and 86400 is
        // already 15 October 1582.
        if (value <= 0) {
            *text = ".";
            return true;
        }
        static const int64_t kFirstDay = DaysFromCivil(CALENDAR_START_YEAR, CALENDAR_START_MONTH, CALENDAR_START_DAY);
        date = CivilFromDays(kFirstDay + (int64_t)floor(value / SECONDS_PER_DAY));
        seconds = fmod(value, SECONDS_PER_DAY);
    }
    std::string out;
    bool done = false;
    while (*picture != '\0' && !done) {
        int letter = *picture, count = 1;
        while (picture[count] == letter)
            count++;
        picture += count;
        // A field that fails discards what was written before it: the result is asterisks over the
        // full width, which still counts as shown.
        if (!AppendField(letter, count, &date, &seconds, format, &out, &done)) {
            *text = std::string((size_t)format->width, '*');
            return true;
        }
    }
    if ((int)out.size() > format->width)
        out = std::string((size_t)format->width, '*');
    *text = out;
    return true;
}

/* WKDAY and MONTH: the name, cut to the width. */
static bool FormatName(double value, const VariableFormat *format, std::string *text)
{
    static const char *const kWeekdays[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY",
                                             "THURSDAY", "FRIDAY", "SATURDAY"};
    static const char *const kMonthNames[12] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL",
                                                "MAY", "JUNE", "JULY", "AUGUST",
                                                "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    bool weekday = format->type == FORMAT_WKDAY;
    double last = weekday ? 8 : 13;
    // Written as a negation so that NaN fails it too. Fractions are cut, so 7.9 is still SATURDAY.
    if (!(value >= 1 && value < last)) {
        *text = ".";
        return true;
    }
    std::string name = weekday ? kWeekdays[(int)value - 1] : kMonthNames[(int)value - 1];
    *text = name.substr(0, (size_t)format->width);
    return true;
}

bool FormatCalendar(double value, const VariableFormat *format, std::string *text)
{
    if (format->type == FORMAT_WKDAY || format->type == FORMAT_MONTH)
        return FormatName(value, format, text);
    const char *picture = Template(format->type, format->width);
    if (picture == NULL)
        return false;
    // Comes after the picture lookup, so that an unknown format still returns false, and before
    // FormatPicture, which converts the value to an integer.
    if (!isfinite(value)) {
        *text = std::string((size_t)format->width, '*');
        return true;
    }
    return FormatPicture(value, format, picture, text);
}
