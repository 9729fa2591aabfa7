/*
 * Turns saved text listings into values that can be compared: a map of key to text, from which
 * single entries are then read as integers, split into parts or parsed as times. Each reader
 * returns false on input it can't take and leaves its outputs as they were, so a caller must check
 * the result first. No state is kept between calls.
 */
#include "writer_statements.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

enum { DATE_SIZE = 9, TIME_SIZE = 8 };

static const char kBy[] = " by ";

static std::string Unquoted(const std::string &value)
{
    if (value.size() < 2 || value[0] != '"' || value[value.size() - 1] != '"')
        return value;
    std::string text;
    for (size_t i = 1; i + 1 < value.size(); i++) {
        text += value[i];
        // A doubled quote stands for one: "a ""b""" gives a "b", the second of each pair being
        // skipped.
        if (value[i] == '"' && value[i + 1] == '"')
            i++;
    }
    return text;
}

bool ReadStatements(const std::string &path, const char *separator, Statements *statements)
{
    std::ifstream in(path.c_str());
    if (!in)
        return false;
    statements->clear();
    std::string line;
    while (std::getline(in, line)) {
        // With a CR left at the end, Unquoted would not see the closing quote and would keep both
        // quotes.
        if (!line.empty() && line[line.size() - 1] == '\r')
            line.erase(line.size() - 1);
        size_t at = line.find(separator);
        if (at == std::string::npos)
            continue;
        std::string key = line.substr(0, at);
        if (statements->count(key) == 0)
            (*statements)[key] = Unquoted(line.substr(at + strlen(separator)));
    }
    return true;
}

bool SplitCreated(const std::string &value, CreatedStatement *created)
{
    size_t by = value.find(kBy);
    // The first " by " must stand at 9 + 1 + 8 = 18; npos fails this test too, so the substr calls
    // below stay in range.
    if (by != DATE_SIZE + 1 + TIME_SIZE || value[DATE_SIZE] != ' ')
        return false;
    created->date = value.substr(0, DATE_SIZE);
    created->time = value.substr(DATE_SIZE + 1, TIME_SIZE);
    created->product = value.substr(by + strlen(kBy));
    return true;
}

bool ReadWindow(const std::string &path, int64_t *start, int64_t *end)
{
    std::ifstream in(path.c_str());
    long long first = 0, last = 0;
    if (!(in >> first >> last))
        return false;
    *start = first;
    *end = last;
    return true;
}

static bool ParseTime(const std::string &text, const char *format, int64_t *seconds)
{
    struct tm parts;
    // strptime sets only the fields its format names, so without %S the seconds stay 0.
    memset(&parts, 0, sizeof parts);
    const char *rest = strptime(text.c_str(), format, &parts);
    if (rest == NULL || *rest != '\0')
        return false;
    *seconds = (int64_t)timegm(&parts);
    return true;
}

bool HeaderTime(const std::string &date, const std::string &time, int64_t *seconds)
{
    return ParseTime(date + " " + time, "%d %b %y %H:%M:%S", seconds);
}

bool ReadStatTimestamp(const std::string &value, int64_t *seconds)
{
    return ParseTime(value, "%d %b %Y %H:%M", seconds);
}

bool StatementNumber(const Statements &statements, const std::string &key, int64_t *number)
{
    Statements::const_iterator found = statements.find(key);
    // Empty text is refused here because strtoll would stop at its terminator and pass it as 0.
    if (found == statements.end() || found->second.empty())
        return false;
    char *end = NULL;
    long long value = strtoll(found->second.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    *number = value;
    return true;
}
