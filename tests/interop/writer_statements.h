#ifndef MORVANIK_TESTS_INTEROP_WRITER_STATEMENTS_H
#define MORVANIK_TESTS_INTEROP_WRITER_STATEMENTS_H

#include <stdint.h>
#include <time.h>

#include <map>
#include <string>

/* What PSPP and ReadStat said about a file when they read it back, as the script that
   wrote the files saved their listings. */

typedef std::map<std::string, std::string> Statements;

/* Lines of "key<separator>value"; the first line of each key wins. PSPP's CSV quotes a
   value that holds a comma, and the quotes are taken off. Returns false if the file
   can't be read. */
bool ReadStatements(const std::string &path, const char *separator, Statements *statements);

/* PSPP's "Created" line: "18 Dec 26 15:56:28 by GNU pspp 1.6.2 - ...". */
struct CreatedStatement {
    std::string date;      /* 9 characters, as in the header */
    std::string time;      /* 8 characters */
    std::string product;   /* the writer's name as PSPP shows it, after "by " */
};
bool SplitCreated(const std::string &value, CreatedStatement *created);

/* The clock before and after the files were written, seconds since 1970. */
bool ReadWindow(const std::string &path, int64_t *start, int64_t *end);

/* Header creation date ("18 Dec 26") and time ("15:56:28") as seconds since 1970, UTC. */
bool HeaderTime(const std::string &date, const std::string &time, int64_t *seconds);

/* ReadStat's "Timestamp: 18 Dec 2026 15:56" as seconds since 1970, UTC. */
bool ReadStatTimestamp(const std::string &value, int64_t *seconds);

/* The value of a statement as a number; false if absent or not a number. */
bool StatementNumber(const Statements &statements, const std::string &key, int64_t *number);

#endif
