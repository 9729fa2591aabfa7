#ifndef MORVANIK_CLI_OUTPUT_PROGRESS_LINE_H
#define MORVANIK_CLI_OUTPUT_PROGRESS_LINE_H

#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"

/*
 * One line on standard error that updates in place while a run of many files goes on:
 * files done of total, bytes (those of the files done, and those read so far of the files
 * ahead, so that it moves within a large file; a file counts once for each of its readings),
 * rate and time left. Shown only when standard error is a
 * terminal and the run has more than a second to go; cleared before any message on
 * standard error (ClearProgressLine) and at the end, so it never stays in the output.
 */
class ProgressLine : public AnalysisProgress {
public:
    ProgressLine(const std::vector<std::string> &files, int readings, bool wanted);
    ~ProgressLine() override;

    /* Only on a terminal, and when wanted. */
    bool Shown() const override;

    /* Before a file's output: a line on the terminal that standard output also writes
       to goes, and comes back with the next update. */
    void BeforeOutput() override;
    /* The file at index is done; redraws when it is time. */
    void Done(size_t index, const RunBytes &bytes) override;
    /* Redraws when it is time. */
    void Update(const RunBytes &bytes) override;
    void Clear() override;

private:
    typedef std::chrono::steady_clock Clock;

    bool enabled_ = false;
    bool output_on_terminal_ = false;
    std::vector<uint64_t> sizes_;
    uint64_t readings_ = 1;
    uint64_t total_bytes_ = 0;   /* of every planned reading */
    uint64_t done_bytes_ = 0;
    size_t done_files_ = 0;
    Clock::time_point start_;
    Clock::time_point last_draw_;
};

/* Clears the progress line, if one is shown, before a message goes to standard error. */
void ClearProgressLine();

#endif
