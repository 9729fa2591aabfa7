#ifndef MORVANIK_KEY_DIALOG_H
#define MORVANIK_KEY_DIALOG_H

#include <string>
#include <vector>

/*
 * The key of File > Compare two files: the variables both files hold, and the dialog
 * that offers them with "by position" first.
 */

/* The names, decoded to UTF-8 as A names them, of A's variables that B holds too with
   the same type: those a compare by key can take. False when a file's dictionary can't
   be read, for the compare itself to say why. Reads both files: not on the window's
   thread. */
bool CommonVariableNames(const std::string &path_a, const std::string &path_b, std::vector<std::string> *names);

/* The dialog over the main window. False for Cancel; else *key is the chosen name, or
   empty for the compare by position. */
bool AskForKey(const std::vector<std::string> &names, std::string *key);

#endif
