/* The manual page and the bash completion hold every row of the option table, so that a
   new option reaches both without an edit of either. */
#include <gtest/gtest.h>

#include <string>

#include "options/command_line.h"
#include "options/completion_script.h"
#include "manifest/columns.h"
#include "options/manual_page.h"

// Builds the manual page and the completion script in memory and searches them for the names in
// the option table and the manifest's column list. The page writes a hyphen as \-, so RoffName
// gives a name the same form before the search: "a-b" becomes "a\-b". The completion script is
// searched for the plain name.
static std::string RoffName(const std::string &name)
{
    std::string escaped;
    for (char c : name)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
}

TEST(Documents, EveryOptionHasOneLineOfHelpAnItemInTheManualAndAWordInTheCompletion)
{
    ManualPlaces places = {"9.8.7", "/usr/share/doc/morvanik", "/usr/share/bash-completion/completions/morvanik-cli"};
    std::string page = ManualPage(places);
    std::string completion = CompletionScript();
    for (const OptionHelp &option : OptionHelps()) {
        std::string name = std::string("--") + option.long_name;
        EXPECT_EQ(std::string(option.help).find('\n'), std::string::npos) << name << ": help of more than one line";
        // The font changes on both sides make this a match of the whole name; a longer option that
        // begins with it doesn't count.
        EXPECT_NE(page.find("\\fB" + RoffName(name) + "\\fR"), std::string::npos) << name << " not in the manual";
        // The last word of a quoted list is followed by the quote instead of a blank, so both
        // endings are accepted.
        bool listed = completion.find(" " + name + " ") != std::string::npos ||
                      completion.find(" " + name + "'") != std::string::npos;
        EXPECT_TRUE(listed) << name << " not in the completion";
    }
}

TEST(Documents, ManualHasItsSectionsTheManifestColumnsAndThePlacesOfTheGuide)
{
    ManualPlaces places = {"9.8.7", "/opt/doc", "/opt/completions/morvanik-cli"};
    std::string page = ManualPage(places);
    // The completion path is expected with its hyphen escaped, as in the page's running text.
    const char *needed[] = {".TH MORVANIK\\-CLI 1 \"\" \"morvanik 9.8.7\"", "\n.SH NAME\n", "\n.SH SYNOPSIS\n",
                            "\n.SH OPTIONS\n", "\n.SH EXIT STATUS\n", "\n.SH EXAMPLES\n", "\n.SH FILES\n",
                            "\n.SH SEE ALSO\n", "/opt/doc/MORVANIK.TXT", "/opt/completions/morvanik\\-cli",
                            "\n.B crc_header_undated\n", "\n.B values_fingerprint\n"};
    for (const char *text : needed)
        EXPECT_NE(page.find(text), std::string::npos) << "the manual lacks " << text;
    // With a line end on both sides, the column must have a .B line of its own.
    for (const std::string &column : ManifestColumnNames())
        EXPECT_NE(page.find("\n.B " + RoffName(column) + "\n"), std::string::npos) << column;
    /* Plain text that begins with a dot would be a request to man. */
    EXPECT_EQ(page.find("\n.zsav"), std::string::npos);
}
