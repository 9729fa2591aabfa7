#include "manifest/record.h"

#include <stdio.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "content_fingerprint.h"
#include "manifest/entry.h"
#include "manifest/load_and_save.h"
#include "manifest/relative_paths.h"
#include "parallel/file_report.h"
#include "parallel/input_analysis.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"

/* Where a file stands in the manifest, or why it can't stand there. */
struct PlacedFile {
    std::string relative;
    const char *refusal;
    bool repeat;   /* its path is placed already, by an earlier file */
};

/* Files placed by one thread: those from first to end. */
struct PlacedPart {
    const std::vector<std::string> *files;
    const std::string *folder;
    size_t first, end;
    std::vector<PlacedFile> *placed;
};

static void PlacePart(PlacedPart part)
{
    for (size_t i = part.first; i < part.end; i++) {
        const std::string &file = (*part.files)[i];
        PlacedFile &placed = (*part.placed)[i];
        /* Standard input has no name that a later check could find again. */
        if (IsStandardInput(file)) {
            placed.refusal = "standard input has no path in the manifest's folder";
            continue;
        }
        placed.refusal = RelativeManifestPath(FullPathOf(file), *part.folder, &placed.relative);
    }
}

/* Each thread places this many files at least: fewer take less time than starting it. */
static const size_t kFilesPerPart = 1024;

/* Each file's place, in parts on up to jobs threads at once: one after another, the full
   paths of 20,000 files held up the first of them for some 16 ms, a third of the time
   their analysis takes. */
static std::vector<PlacedFile> PlaceFiles(const std::vector<std::string> &files, const std::string &folder, int jobs)
{
    std::vector<PlacedFile> placed(files.size());
    size_t parts = (files.size() + kFilesPerPart - 1) / kFilesPerPart;
    size_t threads = (size_t)(jobs > 0 ? jobs : DefaultJobCount());
    if (parts > threads)
        parts = threads;
    RunPartsAtOnce(parts, [&](size_t k, bool) {
        size_t first = files.size() * k / parts, end = files.size() * (k + 1) / parts;
        PlacePart(PlacedPart{&files, &folder, first, end, &placed});
    });
    return placed;
}

/* The root a file came from, in the manifest's form: a folder given; NULL for a file
   given, which is its own root. */
struct FileRoot {
    const std::string *relative;
    bool recursive;
};

/* A folder given, relative to the manifest's folder: "." for that folder itself. */
static bool RelativeRoot(const std::string &given, const std::string &folder, std::string *relative)
{
    std::string full = FullPathOf(given);
    /* On Windows in other capitals too: taken for a folder inside, it was a root "x". */
    std::string as_folder = full.empty() || IsPathSeparator(full.back()) ? full : full + kPathSeparator;
    if (as_folder.size() == folder.size() && SameFolderPrefix(as_folder, folder, folder.size())) {
        *relative = ".";
        return true;
    }
    /* A file name stands in for what the folder holds, so that the folder itself is judged. */
    std::string child;
    if (RelativeManifestPath(full + kPathSeparator + "x", folder, &child) != NULL)
        return false;
    *relative = child.substr(0, child.size() - 2);
    return true;
}

/* The root of each file given, by its index: none (the file itself) for one refused too;
   a folder's relative path is made once, kept in *folder_roots. */
static std::vector<FileRoot> RootsOfFiles(const std::vector<std::string> &files,
                                          const std::vector<PlacedFile> &placed, const ManifestRequest &request,
                                          const std::string &folder,
                                          std::map<std::string, std::string> *folder_roots)
{
    std::vector<FileRoot> roots(files.size(), FileRoot{NULL, request.recursive});
    for (size_t i = 0; i < files.size(); i++) {
        const std::string *given = i < request.roots.size() ? &request.roots[i] : NULL;
        if (placed[i].refusal != NULL || given == NULL || *given == files[i])
            continue;
        auto found = folder_roots->find(*given);
        if (found == folder_roots->end()) {
            std::string relative;
            if (!RelativeRoot(*given, folder, &relative))
                relative.clear();
            found = folder_roots->emplace(*given, relative).first;
        }
        if (!found->second.empty())
            roots[i].relative = &found->second;
    }
    return roots;
}

/* Whether a check's look for new files under outer sees all it sees under inner: a file
   given is no root to look under, and one run's folders are all recursive or none. On
   Windows folder names that differ in ASCII capitals alone are one folder. */
static bool Covers(const FileRoot &outer, const FileRoot &inner)
{
    if (inner.relative == NULL)
        return true;
    if (outer.relative == NULL)
        return false;
    const std::string &a = *outer.relative, &b = *inner.relative;
    if (a.size() == b.size() && SameFolderPrefix(a, b, a.size()))
        return true;
    if (!outer.recursive)
        return false;
    return a == "." || (b.size() > a.size() && b[a.size()] == '/' && SameFolderPrefix(a, b, a.size()));
}

/* A file given twice by one path (by two spellings, or as itself and in a folder, or in
   two folders one inside the other) is recorded once, as the plain report names nothing
   of it either: a second row of one path makes every later check refuse the manifest.
   Its first row keeps the outer root, so that the check still looks for new files
   everywhere it was asked to. */
static void MarkRepeats(std::vector<PlacedFile> *placed, std::vector<FileRoot> *roots)
{
    std::unordered_map<std::string, size_t> first_of;
    first_of.reserve(placed->size());
    for (size_t i = 0; i < placed->size(); i++) {
        PlacedFile &file = (*placed)[i];
        if (file.refusal != NULL)
            continue;
        auto first = first_of.emplace(file.relative, i);
        if (first.second)
            continue;
        file.repeat = true;
        FileRoot &kept = (*roots)[first.first->second];
        if (Covers((*roots)[i], kept))
            kept = (*roots)[i];
    }
}

/* Whether root holds other and other does not hold root. */
static bool HoldsMore(const FileRoot &root, const FileRoot &other)
{
    return Covers(root, other) && !Covers(other, root);
}

/* Past so many roots of the rows after a row, the row is taken to yield: the look at them
   all would cost more than holding back its notes. */
static const size_t kMostLaterRoots = 64;

/* Whether each row may yet yield its place to a row after it whose root holds more
   (MarkSameFile): until the end of the run such a row is not sure to be kept. */
static std::vector<bool> RowsThatMayYield(const std::vector<FileRoot> &roots)
{
    std::vector<bool> yield(roots.size(), false);
    std::vector<const FileRoot *> later;   /* the roots of the rows after, each once */
    std::unordered_set<const std::string *> seen;
    for (size_t i = roots.size(); i-- > 0;) {
        if (later.size() > kMostLaterRoots) {
            yield[i] = true;
            continue;
        }
        for (const FileRoot *root : later) {
            if (HoldsMore(*root, roots[i])) {
                yield[i] = true;
                break;
            }
        }
        if ((later.empty() || later.back()->relative != roots[i].relative) && seen.insert(roots[i].relative).second)
            later.push_back(&roots[i]);
    }
    return yield;
}

/*
 * One file by two paths (a link beside its target, two hard links, on Windows other
 * capitals or a short name) is recorded once too, by the path of its outer root, which
 * lies under that root as the folder walk names it. Paths of one file may come from
 * roots apart, neither holding the other: such a repeat goes only where a row kept holds
 * its root, as otherwise a later check would no longer look under that root. A look at
 * each file's identity by its path cost a second stat a file, and under Windows an open,
 * a question and a close: the analysis's open tells the file's number on its volume
 * instead, for nothing, and only rows whose numbers meet are asked their identities. The
 * rows are told one by one as they are delivered, and the repeats dropped after the run.
 */
struct SameFiles {
    const std::vector<FileRoot> *roots;   /* by row */
    const std::vector<std::string> *files;   /* by row: its file as analysed */
    std::unordered_map<uint64_t, size_t> first_of_number;
    std::vector<bool> identified;         /* by row: its identity is asked */
    std::unordered_map<FileIdentity, size_t, FileIdentityHash> kept_of;
    std::vector<size_t> apart;            /* repeats from roots apart, dropped for now */
    std::vector<bool> dropped;            /* by row */
    std::vector<bool> may_yield;          /* by row */
};

static void StartSameFiles(const std::vector<FileRoot> &roots, const std::vector<std::string> &files,
                           SameFiles *same)
{
    same->roots = &roots;
    same->files = &files;
    same->first_of_number.reserve(roots.size());
    same->identified.assign(roots.size(), false);
    same->dropped.assign(roots.size(), false);
    same->may_yield = RowsThatMayYield(roots);
}

/* Of the file the row names, which the check opens: by its full path. */
static bool IdentityOfRow(SameFiles *same, size_t row, FileIdentity *identity)
{
    same->identified[row] = true;
    return GetFileIdentity(FullPathOf((*same->files)[row]).c_str(), identity);
}

/* Row i, whose file has number on its volume (0: none known), after the rows before it:
   true when it is sure to be kept, so that its notes may be told at once. The first row
   of a number is asked its identity only once a second one meets it: no row before has
   that identity, as it would have had that number. */
static bool MarkSameFile(SameFiles *same, size_t i, uint64_t number)
{
    if (number == 0)
        return true;
    auto first = same->first_of_number.emplace(number, i);
    if (first.second)
        return !same->may_yield[i];
    FileIdentity identity;
    size_t earliest = first.first->second;
    if (!same->identified[earliest] && IdentityOfRow(same, earliest, &identity))
        same->kept_of.emplace(identity, earliest);
    if (!IdentityOfRow(same, i, &identity))
        return true;
    auto kept = same->kept_of.emplace(identity, i);
    if (kept.second)
        return !same->may_yield[i];
    const std::vector<FileRoot> &roots = *same->roots;
    size_t &row = kept.first->second;
    if (Covers(roots[row], roots[i])) {
        same->dropped[i] = true;
    } else if (Covers(roots[i], roots[row])) {
        same->dropped[row] = true;
        row = i;
    } else {
        same->dropped[i] = true;
        same->apart.push_back(i);
    }
    return false;
}

/* Whether a row that is kept has a root that holds root. */
static bool RootKept(const std::vector<const FileRoot *> &kept, const FileRoot &root)
{
    for (const FileRoot *other : kept)
        if (Covers(*other, root))
            return true;
    return false;
}

/* After the run: a repeat from a root apart comes back where no row kept holds its root. */
static void FinishSameFiles(SameFiles *same)
{
    if (same->apart.empty())
        return;
    const std::vector<FileRoot> &roots = *same->roots;
    std::vector<const FileRoot *> kept;
    for (size_t i = 0; i < roots.size(); i++)
        if (!same->dropped[i] && roots[i].relative != NULL)
            kept.push_back(&roots[i]);
    for (size_t i : same->apart) {
        if (RootKept(kept, roots[i]))
            continue;
        same->dropped[i] = false;
        kept.push_back(&roots[i]);
    }
}

/* The row of a file analysed, with its fingerprints when they were taken: made by the job
   that analysed it, so that the delivering thread, which runs one file after another,
   only reports failures and gathers the rows. */
static std::string RowOfOutcome(const std::string &relative, const FileOutcome &outcome,
                                const ContentFingerprints *fingerprints, const FileRoot &root)
{
    ManifestEntry entry = MakeManifestEntry(relative, outcome.code, &outcome.analysis, &outcome.data);
    entry.root = root.relative != NULL ? *root.relative : relative;
    entry.recursive = root.recursive ? 1 : 0;
    if (fingerprints != NULL && outcome.code == SAV_OK) {
        entry.dictionary_fingerprint = fingerprints->dictionary;
        entry.values_fingerprint = fingerprints->values;
    }
    return ManifestRow(entry);
}

struct ManifestRun {
    const ManifestRecording *recording;
    std::vector<std::string> rows;   /* by the file's slot, until its delivery */
    std::vector<ContentFingerprints> fingerprints;   /* by the file's slot, with --content */
    std::string text;                /* the rows delivered, one after another */
    std::vector<size_t> row_ends;    /* where each ends in text */
    SameFiles same;
    /* Notes of rows not sure to be kept, and every note after the first of them, so that
       those told are told in the rows' order: by row. */
    std::vector<std::pair<size_t, std::string>> held;
    std::vector<unsigned char> failing;   /* by row delivered: kFailed, kCutShort, or 0 */
    ManifestRecord record;
};

enum { kFailed = 1, kCutShort = 2 };

/* The rows are joined here while the jobs analyse the files after them: joined after
   the run, they held up the manifest's write. */
static bool DeliverEntry(const FileOutcome *outcome, void *context)
{
    ManifestRun *run = (ManifestRun *)context;
    uint64_t number = outcome->file_number;
    /* A file the analysis could not open may still be there by another path (one it may
       not read): its number is asked of its path, as only failures cost. */
    FileIdentity identity;
    if (number == 0 && outcome->code != SAV_OK && GetFileIdentity(FullPathOf(*outcome->path).c_str(), &identity))
        number = identity.index[0] != 0 ? identity.index[0] : identity.index[1];
    bool sure = MarkSameFile(&run->same, outcome->index, number);
    std::string notes = FileReportNotes(*outcome);
    if (!notes.empty()) {
        if (sure && run->held.empty())
            run->recording->note(notes);
        else
            run->held.emplace_back(outcome->index, std::move(notes));
    }
    run->failing.push_back(outcome->code != SAV_OK ? kFailed : outcome->data.cut_short ? kCutShort : 0);
    run->text += run->rows[outcome->slot];
    run->row_ends.push_back(run->text.size());
    if (run->recording->goes_on && !run->recording->goes_on()) {
        run->record.stopped = true;
        return false;
    }
    return true;
}

/* After the run: the repeats from roots apart settled, the notes held back of rows kept
   told, and the failures of the rows delivered counted once a file. Returns the number of
   repeats dropped. */
static size_t EndSameFiles(ManifestRun *run)
{
    FinishSameFiles(&run->same);
    const std::vector<bool> &dropped = run->same.dropped;
    for (const std::pair<size_t, std::string> &held : run->held)
        if (!dropped[held.first])
            run->recording->note(held.second);
    for (size_t i = 0; i < run->failing.size(); i++) {
        if (dropped[i])
            continue;
        if (run->failing[i] == kFailed)
            run->record.failed++;
        else if (run->failing[i] == kCutShort)
            run->record.cut_short++;
    }
    return (size_t)std::count(dropped.begin(), dropped.end(), true);
}

/* Takes the repeats' rows out of the text of the rows, all delivered, and their paths
   out of relative. */
static void DropRepeatRows(ManifestRun *run, std::vector<std::string> *relative)
{
    std::string text;
    std::vector<size_t> ends;
    std::vector<std::string> kept;
    text.reserve(run->text.size());
    for (size_t i = 0, start = 0; i < run->row_ends.size(); start = run->row_ends[i], i++) {
        if (run->same.dropped[i])
            continue;
        text.append(run->text, start, run->row_ends[i] - start);
        ends.push_back(text.size());
        kept.push_back(std::move((*relative)[i]));
    }
    run->text = std::move(text);
    run->row_ends = std::move(ends);
    *relative = std::move(kept);
}

/* A manifest that lists no file records no roots either: every later check of it would
   pass, whatever the delivery holds. So none is written, and one that is there keeps its
   bytes. */
static std::string NothingRecordedLine(const std::string &path)
{
    const char *kept = IsAbsent(path.c_str()) ? " is not written\n" : " is not replaced\n";
    return "no file recorded: the manifest " + path + kept;
}

/* The files that get a row, in the order given: their paths and roots, and their names
   where some file given gets none. */
struct RowFiles {
    std::vector<std::string> relative;
    std::vector<FileRoot> roots;
    std::vector<std::string> names;
};

static bool GetsARow(const PlacedFile &file)
{
    return file.refusal == NULL && !file.repeat;
}

static RowFiles FilesWithRows(const std::vector<std::string> &files, std::vector<PlacedFile> *placed,
                              const std::vector<FileRoot> &roots)
{
    RowFiles rows;
    rows.relative.reserve(files.size());
    rows.roots.reserve(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        if (!GetsARow((*placed)[i]))
            continue;
        rows.relative.push_back(std::move((*placed)[i].relative));
        rows.roots.push_back(roots[i]);
    }
    if (rows.relative.size() != files.size()) {
        for (size_t i = 0; i < files.size(); i++)
            if (GetsARow((*placed)[i]))
                rows.names.push_back(files[i]);
    }
    return rows;
}

ManifestRecord RecordManifest(const std::vector<std::string> &files, const ManifestRequest &request,
                              const AnalysisSettings &settings, const ManifestRecording &recording)
{
    const std::string folder = FolderOf(FullPathOf(request.path));
    std::vector<PlacedFile> placed = PlaceFiles(files, folder, settings.jobs);
    ManifestRun run;
    run.recording = &recording;
    for (size_t i = 0; i < files.size(); i++) {
        if (placed[i].refusal != NULL) {
            recording.note(files[i] + ": " + placed[i].refusal + " (" + folder + ")\n");
            run.record.refused++;
        }
    }
    std::map<std::string, std::string> folder_roots;
    std::vector<FileRoot> given_roots = RootsOfFiles(files, placed, request, folder, &folder_roots);
    MarkRepeats(&placed, &given_roots);
    RowFiles kept = FilesWithRows(files, &placed, given_roots);
    const std::vector<std::string> &relative = kept.relative;
    const std::vector<FileRoot> &roots = kept.roots;
    if (relative.empty()) {
        recording.note(NothingRecordedLine(request.path));
        return run.record;
    }
    const std::vector<std::string> &analysed = relative.size() == files.size() ? files : kept.names;
    /* The fingerprints are taken beside the file's analysis (a large file's while it runs,
       a small one's from the bytes it read), so -j runs them in parallel too. Even the
       definitions' alone read each file's dictionary a second time, which for an archive of
       small files nearly doubled the work: only --content takes them. */
    run.rows.resize(AnalysisSlotCount(analysed.size()));
    AnalysisSettings with_rows = settings;
    with_rows.check_data = true;
    with_rows.identify = true;
    StartSameFiles(roots, analysed, &run.same);
    const bool content = request.content;
    if (content) {
        run.fingerprints.resize(run.rows.size());
        with_rows.readings = 2;
        with_rows.beside = [&run](const FileOutcome &outcome) {
            run.fingerprints[outcome.slot] = TakeFingerprints(outcome);
        };
    }
    with_rows.also = [&run, &relative, &roots, content](const FileOutcome &outcome) {
        run.rows[outcome.slot] = RowOfOutcome(relative[outcome.index], outcome,
                                              content ? &run.fingerprints[outcome.slot] : NULL, roots[outcome.index]);
    };
    AnalyseFiles(analysed, with_rows, DeliverEntry, &run);
    const size_t repeats = EndSameFiles(&run);
    run.record.recorded = analysed.size() - repeats;
    /* A run that its progress stopped ends before every file is delivered, and a manifest
       of the files before would replace the one there with a part of the delivery. */
    if (run.row_ends.size() < analysed.size())
        run.record.stopped = true;
    if (run.record.stopped)
        return run.record;
    if (repeats > 0)
        DropRepeatRows(&run, &kept.relative);
    std::string error;
    run.record.saved = SaveManifestRows(request.path, relative, run.text, run.row_ends, &error);
    if (!run.record.saved)
        recording.note(error + "\n");
    return run.record;
}

std::string RecordedLine(const std::string &path, const ManifestRecord &record, const char *line_end)
{
    char counts[180], cut[40] = "", refused[40] = "";
    if (record.cut_short > 0)
        snprintf(cut, sizeof cut, " (%lu cut short)", (unsigned long)record.cut_short);
    if (record.refused > 0)
        snprintf(refused, sizeof refused, ", %lu refused", (unsigned long)record.refused);
    snprintf(counts, sizeof counts, ": %lu %s recorded, %lu of them failed%s%s", (unsigned long)record.recorded,
             record.recorded == 1 ? "file" : "files", (unsigned long)(record.failed + record.cut_short), cut, refused);
    return path + counts + line_end;
}
