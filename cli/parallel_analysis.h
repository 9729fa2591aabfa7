#ifndef MORVANIK_CLI_PARALLEL_ANALYSIS_H
#define MORVANIK_CLI_PARALLEL_ANALYSIS_H

#include <functional>
#include <string>
#include <vector>

#include "sav/sav_analysis.h"

/* What the analysis of one file gave. analysis is filled when code is SAV_OK. */
struct FileOutcome {
    const std::string *path;
    size_t index;
    size_t slot;                /* below AnalysisSlotCount: whatever is kept for the file
                                   until its delivery may be kept by its slot */
    int code;
    SavAnalysis analysis;
    std::string data_warning;   /* with check_data: what a file cut short lacks */
};

/* Receives each outcome, in the order of the files, on the thread that called
   AnalyseFiles; returns false to stop the run (the files not yet delivered are left). */
typedef bool (*DeliverOutcome)(const FileOutcome *outcome, void *context);

struct AnalysisSettings {
    int jobs = 0;             /* files analysed at once; 0: one per core */
    bool progress = false;    /* a progress line on standard error, when it is a terminal */
    /* More work on each file, run by the job that analysed it before it is delivered; it
       may write only what belongs to that file's index. Empty: none. */
    std::function<void(const FileOutcome &outcome)> also;
    bool check_data = false;  /* look beside each analysis for data cut short */
};

/*
 * Analyses every file (a path, or "-" for standard input) with up to settings.jobs at
 * once and hands the outcomes to deliver strictly in order, so that whatever deliver
 * writes is the same, byte for byte, for any number of jobs.
 */
void AnalyseFiles(const std::vector<std::string> &files, const AnalysisSettings &settings, DeliverOutcome deliver,
                  void *context);

/* The slots of a run of file_count files. A file takes the slot of a file delivered
   before it, so what is kept by slot stays bounded however many files there are. */
size_t AnalysisSlotCount(size_t file_count);

/* The number of jobs that 0 stands for. */
int DefaultJobCount();

#endif
