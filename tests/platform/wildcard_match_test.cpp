// Names matched against * and ? again by their long form, after the system's search,
// which also matches the short 8.3 names.
#include <string>

#include <gtest/gtest.h>

#include "platform/wildcard_match.h"

namespace {

std::string Narrow(const std::wstring &text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? std::string(1, (char)c) : "\\u" + std::to_string((unsigned)c);
    return narrow;
}

TEST(WildcardMatch, LongNamesAreMatchedAgainAsWindowsMatchesThem)
{
    const struct {
        const wchar_t *pattern;
        const wchar_t *name;
        bool matches;
    } rows[] = {
        /* What a search by short names finds, and the long name refuses. */
        {L"*.sav", L"data.save", false},
        {L"*.sav", L"report.sav.bak", false},
        {L"*.sav", L"data.sav", true},
        {L"*.sav", L"DATA.SAV", true},
        {L"*.SAV", L"data.Sav", true},
        {L"*.sav", L".sav", true},
        {L"*.sav", L"sav", false},
        {L"?.sav", L"a.sav", true},
        {L"?.sav", L"ab.sav", false},
        {L"??.sav", L"a.sav", false},
        {L"a*b*c", L"abc", true},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYc.d", false},
        {L"*", L"anything at all", true},
        {L"*.*", L"no dot", true},
        {L"*.*", L"a.b", true},
        {L"*a", L"banana", true},
        {L"*an*an*", L"banana", true},
        {L"*an*an*an*", L"banana", false},
        {L"survey ????.sav", L"survey 2024.sav", true},
        {L"survey ????.sav", L"survey 24.sav", false},
        {L"\x0395\x03BB*.sav", L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC.sav", true},
        {L"\x4E2D*", L"\x4E2D\x6587.sav", true},
        {L"*\xD83D\xDE00.sav", L"face \xD83D\xDE00.sav", true},
        {L"*.sav", L"", false},
        {L"", L"", true},
#ifdef _WIN32
        /* Case beyond ASCII is the system's to fold. */
        {L"\x03B5\x03BB*.SAV", L"\x0395\x039B\x03BB\x03B7.sav", true},
#endif
    };
    for (const auto &row : rows) {
        EXPECT_EQ(WildcardMatches(row.pattern, row.name), row.matches)
            << "pattern " << Narrow(row.pattern) << ", name " << Narrow(row.name);
    }
}

TEST(WildcardMatch, OnlyTheLastNameOfAPathIsAPattern)
{
    const struct {
        const char *path;
        bool wildcard;
    } rows[] = {
        {"C:\\data\\*.sav", true},
        {"data/?.sav", true},
        {"C:*.sav", true},
        {"C:\\da?a\\x.sav", false},
        {"\\\\?\\C:\\data\\x.sav", false},
        {"\\\\?\\C:\\data\\*.sav", true},
        {"plain.sav", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HasWildcard(row.path), row.wildcard) << row.path;
}

}  // namespace
