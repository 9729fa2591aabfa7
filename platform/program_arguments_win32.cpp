#include "platform/program_arguments.h"

#include <algorithm>

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_path.h"
#include "platform/wildcard_match.h"

const bool kSlashQuestionAsksHelp = true;
const bool kSystemHasManualPages = false;

std::vector<std::string> ProgramArguments(int, char **)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == NULL)
        return arguments;
    for (int i = 1; i < count; i++) {
        std::string argument;
        /* A lone surrogate has no UTF-8: what stands for it can't name the same file. */
        if (!NarrowPath(wide[i], &argument)) {
            int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, NULL, 0, NULL, NULL);
            argument.resize(size > 0 ? (size_t)size : 1);
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &argument[0], size, NULL, NULL);
            argument.resize(strlen(argument.c_str()));
        }
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
}

/* The names in the folder of pattern_path that its last name matches, each joined to
   the folder as typed; sorted by their UTF-8 bytes, as a folder's files are. */
static std::vector<std::string> MatchingNames(const std::string &pattern_path)
{
    std::vector<std::string> names;
    size_t last = pattern_path.find_last_of("\\/:");
    std::string folder = last == std::string::npos ? "" : pattern_path.substr(0, last + 1);
    std::wstring pattern, search;
    if (!WidenPath(pattern_path.c_str() + folder.size(), &pattern) || !OpenablePath(pattern_path.c_str(), &search))
        return names;
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileExW(search.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, NULL, 0);
    if (handle == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name;
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        if (WildcardMatches(pattern, found.cFileName) && NarrowPath(found.cFileName, &name))
            names.push_back(folder + name);
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments)
{
    std::vector<std::string> expanded;
    for (const std::string &argument : arguments) {
        std::vector<std::string> names;
        if (HasWildcard(argument))
            names = MatchingNames(argument);
        /* Nothing matches: the argument stays, and its analysis says it can't be opened. */
        if (names.empty())
            expanded.push_back(argument);
        else
            expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}
