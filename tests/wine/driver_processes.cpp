/* Commands that start the program, or hold a file from another process. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* hold PATH: opens the file for writing, shared with nobody, until the line
   "release" (or the end of input) arrives. Other opens of it fail meanwhile. */
bool VerbHold(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: hold PATH");
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(reply, "can't open the file");
    printf("ok\theld\n");
    fflush(stdout);
    char line[LINE_SIZE];
    while (fgets(line, sizeof(line), stdin) && strncmp(line, "release", 7) != 0) {
    }
    CloseHandle(file);
    ReplyStart(reply, true);
    ReplyField(reply, "released");
    return true;
}

/* The program as the driver started it, so that its exit code can be read. */
static PROCESS_INFORMATION g_program;

/* launch HEX_COMMAND_LINE [DIRECTORY]: starts the program with exactly this command
   line, given in hexadecimal, since the argument tests depend on every quote, blank
   and TAB of it. */
bool VerbLaunch(int argc, char **argv, Reply *reply)
{
    if ((argc != 2 && argc != 3) || !DecodeHex(argv[1]))
        return Fail(reply, "usage: launch HEX_COMMAND_LINE [DIRECTORY]");
    if (g_program.hProcess) {
        CloseHandle(g_program.hProcess);
        CloseHandle(g_program.hThread);
        memset(&g_program, 0, sizeof(g_program));
    }
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    static char command_line[LINE_SIZE];
    snprintf(command_line, sizeof(command_line), "%s", argv[1]);
    if (!CreateProcessA(NULL, command_line, NULL, NULL, FALSE, 0, NULL, argc == 3 ? argv[2] : NULL, &startup, &g_program))
        return Fail(reply, "CreateProcess failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, g_program.dwProcessId);
    return true;
}

/* exit-code LIMIT_MS: waits for the launched program to end; answers its exit code. */
bool VerbExitCode(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 2 || !ParseNumber(argv[1], &limit))
        return Fail(reply, "usage: exit-code LIMIT_MS");
    if (!g_program.hProcess)
        return Fail(reply, "nothing launched");
    if (WaitForSingleObject(g_program.hProcess, (DWORD)limit) != WAIT_OBJECT_0)
        return Fail(reply, "still running");
    DWORD code = 0;
    GetExitCodeProcess(g_program.hProcess, &code);
    ReplyStart(reply, true);
    ReplyNumber(reply, code);
    return true;
}
