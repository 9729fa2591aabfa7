/* morvanik-test-driver: looks at and works the running morvanik.exe from another
   process in the same Wine session, for the end-to-end tests.

   It reads commands from standard input, one a line, fields separated by TABs, and
   answers each with one line: "ok" and its fields, or "fail" and a reason. Texts are
   answered in hexadecimal, so that every byte, CR LF included, comes back unchanged.
   The same commands also run once from the command line: driver VERB ARG...

   Messages whose lParam points to a buffer are sent with the buffer allocated inside
   the program's own process (VirtualAllocEx), because messages of the common
   controls (SB_GETTEXTA, TB_...) aren't carried across processes. */

#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Reply g_reply;

struct Verb {
    const char *name;
    bool (*run)(int argc, char **argv, Reply *reply);
};

static const Verb VERBS[] = {
    {"find-main", VerbFindMain},
    {"wait-gone", VerbWaitGone},
    {"pane-text", VerbPaneText},
    {"status-text", VerbStatusText},
    {"title", VerbTitle},
    {"modified", VerbModified},
    {"limit", VerbLimit},
    {"selection", VerbSelection},
    {"command", VerbCommand},
    {"close", VerbClose},
    {"dialog", VerbDialog},
    {"no-dialog", VerbNoDialog},
    {"any-dialog", VerbAnyDialog},
    {"dialog-text", VerbDialogText},
    {"message-text", VerbMessageText},
    {"buttons", VerbButtons},
    {"icon", VerbIcon},
    {"press", VerbPress},
    {"gone", VerbGone},
    {"fill", VerbFill},
    {"filters", VerbFilters},
    {"filter", VerbFilter},
    {"toolbars", VerbToolbars},
    {"geometry", VerbGeometry},
    {"button-face", VerbButtonFace},
    {"syscolorchange", VerbSysColorChange},
    {"show", VerbShow},
    {"zoomed", VerbZoomed},
    {"activate", VerbActivate},
    {"hold", VerbHold},
    {"focus", VerbFocus},
    {"styles", VerbStyles},
    {"place", VerbPlace},
    {"launch", VerbLaunch},
    {"exit-code", VerbExitCode},
    {"toolbar-buttons", VerbToolbarButtons},
    {"pane-utf8", VerbPaneUtf8},
    {"title-utf8", VerbTitleUtf8},
    {"status-utf8", VerbStatusUtf8},
    {"fill-utf8", VerbFillUtf8},
    {"launch-utf8", VerbLaunchUtf8},
    {"prompt", VerbPrompt},
    {"prompt-press", VerbPromptPress},
    {"no-prompt", VerbNoPrompt},
    {"list-rows", VerbListRows},
    {"list-choose", VerbListChoose},
    {"list-focus", VerbListFocus},
    {"answers", VerbAnswers},
    {"window-titled", VerbWindowTitled},
    {"close-titled", VerbCloseTitled},
    {"dpi-changed", VerbDpiChanged},
};

static bool RunVerb(int argc, char **argv, Reply *reply)
{
    if (argc < 1)
        return Fail(reply, "empty command");
    for (size_t i = 0; i < sizeof(VERBS) / sizeof(VERBS[0]); i++) {
        if (strcmp(argv[0], VERBS[i].name) == 0)
            return VERBS[i].run(argc, argv, reply);
    }
    return Fail(reply, "unknown command");
}

static void PrintReply(const Reply *reply)
{
    fwrite(reply->text, 1, reply->used, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

/* Splits a line at TABs, in place. */
static int SplitFields(char *line, char **fields, int max_fields)
{
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
    int count = 0;
    char *field = line;
    while (count < max_fields) {
        fields[count++] = field;
        char *tab = strchr(field, '\t');
        if (!tab)
            break;
        *tab = 0;
        field = tab + 1;
    }
    return count;
}

int main(int argc, char **argv)
{
    if (argc > 1) {
        bool ok = RunVerb(argc - 1, argv + 1, &g_reply);
        PrintReply(&g_reply);
        return ok ? 0 : 1;
    }
    static char line[LINE_SIZE];
    while (fgets(line, sizeof(line), stdin)) {
        char *fields[MAX_FIELDS];
        int count = SplitFields(line, fields, MAX_FIELDS);
        if (count == 1 && fields[0][0] == 0)
            continue;
        if (strcmp(fields[0], "quit") == 0)
            break;
        RunVerb(count, fields, &g_reply);
        PrintReply(&g_reply);
    }
    return 0;
}
