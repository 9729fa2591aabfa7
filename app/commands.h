#ifndef MORVANIK_COMMANDS_H
#define MORVANIK_COMMANDS_H

/* Analyses the file in PathBuffer and appends its report to the pane, or shows the
   message of the failure. */
void ProcessFile(void);

/* Asks for an SPSS file and analyses it. */
void OpenSavFile(void);

/* Empties the pane and forgets the text file chosen for saving. */
void ClearReport(void);

/* Each returns true when the pane's text was written to a file. SaveText writes to
   the file named in the title, or asks for one while the title is the program's name. */
bool SaveText(void);
bool SaveTextAs(void);
bool WriteTextFile(const char *name);

void ShowAbout(void);

#endif
