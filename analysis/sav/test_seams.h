#ifndef MORVANIK_TEST_SEAMS_H
#define MORVANIK_TEST_SEAMS_H

/* Points where a test can act between two steps of the analysis. They exist only in
   the copy of the library built with MORVANIK_TEST_SEAMS, never in the programs. */
#ifdef MORVANIK_TEST_SEAMS

/* Called by the analysis of a mapped file and ReadDictionaryFile with the path right after the file
   has been mapped, before any byte of the view is read. */
extern void (*g_after_map_seam)(const char *path);

#endif

#endif
