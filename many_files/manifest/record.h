#ifndef MORVANIK_MANY_FILES_MANIFEST_RECORD_H
#define MORVANIK_MANY_FILES_MANIFEST_RECORD_H

#include <functional>
#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"

/* What a manifest records beside the files: where, whether with fingerprints, and the
   roots the files came from (beside each file the argument it was found as or in). */
struct ManifestRequest {
    std::string path;
    bool content;
    std::vector<std::string> roots;
    bool recursive;
};

/* How a recording tells what it meets, on the thread that records. */
struct ManifestRecording {
    /* Lines that the tool writes to standard error, each ending in "\n", as they come: a
       file refused, one that failed, a warning of its data, a manifest not written. */
    std::function<void(const std::string &lines)> note;
    /* Asked after each file; false stops the recording, which then writes nothing, as
       it does once the settings' progress is Stopping. Empty: it goes on to the end. */
    std::function<bool()> goes_on;
};

/* What a recording did. */
struct ManifestRecord {
    size_t recorded = 0;    /* files analysed and recorded, those that failed too */
    size_t failed = 0;      /* of them: those that couldn't be analysed */
    size_t cut_short = 0;   /* of them: those recorded as cut short, which fail too */
    size_t refused = 0;     /* files outside the manifest's folder, not recorded */
    bool stopped = false;
    bool saved = false;     /* the manifest is written; never when no file is recorded */
};

/* Analyses files and records them in the manifest at request.path, by their paths
   relative to its folder, each with its root; a file outside that folder is refused;
   a file given again (its path recorded already, by another spelling or from another
   root, or the same file by another path: a link, a hard link, on Windows other capitals
   or a short name) is recorded once, silently, with the outer of its roots (by two paths
   from roots apart, once for each root no row kept holds); with content the values'
   fingerprints are recorded too. It replaces a manifest that is there: whether it may is
   the caller's question. With no file to record (none given, or all refused) it writes no
   manifest, leaves one that is there as it was, and notes "no file recorded: the
   manifest PATH is not written" (or "is not replaced"). */
ManifestRecord RecordManifest(const std::vector<std::string> &files, const ManifestRequest &request,
                              const AnalysisSettings &settings, const ManifestRecording &recording);

/* "PATH: 3 files recorded, 1 of them failed (1 cut short)", then ", 2 refused" where
   files were, and line_end. */
std::string RecordedLine(const std::string &path, const ManifestRecord &record, const char *line_end);

#endif
