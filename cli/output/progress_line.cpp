#include "output/progress_line.h"

#include <stdio.h>
#include <string.h>

#include "platform/console.h"
#include "platform/file_system.h"
#include "parallel/input_analysis.h"

enum { LINE_SIZE = 160, FIGURE_TEXT_SIZE = 32 };   /* the line, and each figure in it */

/* A run shorter than this has no line; an estimate needs this much of it first. */
static const double kShortestRunSeconds = 1.0;
static const double kFirstEstimateSeconds = 0.5;

static size_t g_shown_length = 0;   /* of the line on the terminal; 0: none shown */

void ClearProgressLine()
{
    if (g_shown_length == 0)
        return;
    fprintf(stderr, "\r%*s\r", (int)g_shown_length, "");
    fflush(stderr);
    g_shown_length = 0;
}

ProgressLine::ProgressLine(const std::vector<std::string> &files, int readings, bool wanted)
{
    enabled_ = wanted && IsTerminal(stderr);
    if (!enabled_)
        return;
    output_on_terminal_ = IsTerminal(stdout);
    readings_ = readings > 0 ? (uint64_t)readings : 1;
    sizes_.resize(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        uint64_t size = 0;
        if (!IsStandardInput(files[i]) && GetFileSize(files[i], &size))
            sizes_[i] = size * readings_;
        total_bytes_ += sizes_[i];
    }
    start_ = Clock::now();
    last_draw_ = start_;
}

ProgressLine::~ProgressLine()
{
    Clear();
}

bool ProgressLine::Shown() const
{
    return enabled_;
}

void ProgressLine::BeforeOutput()
{
    if (enabled_ && output_on_terminal_)
        ClearProgressLine();
}

void ProgressLine::Done(size_t index, const RunBytes &bytes)
{
    if (!enabled_)
        return;
    done_files_++;
    done_bytes_ += sizes_[index];
    Update(bytes);
}

/* "1.5 MB": decimal units, as file managers show them. */
static std::string Amount(double bytes)
{
    static const char *const kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
    size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        bytes /= 1000;
        unit++;
    }
    char text[FIGURE_TEXT_SIZE];
    snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

static std::string Duration(double seconds)
{
    char text[FIGURE_TEXT_SIZE];
    long whole = (long)(seconds + 0.5);
    if (whole >= 60)
        snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    else
        snprintf(text, sizeof text, "%ld s", whole);
    return text;
}

void ProgressLine::Update(const RunBytes &bytes)
{
    if (!enabled_)
        return;
    Clock::time_point now = Clock::now();
    double since_draw = std::chrono::duration<double>(now - last_draw_).count();
    if (since_draw * 1000 < kUpdateMilliseconds)
        return;
    double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < kFirstEstimateSeconds)
        return;
    last_draw_ = now;
    uint64_t total = total_bytes_ + bytes.further;
    /* A file may have grown since it was listed: the figure stays within the total. */
    uint64_t read = done_bytes_ + bytes.ahead < total ? done_bytes_ + bytes.ahead : total;
    double share = total > 0 ? (double)read / (double)total
                                    : (double)done_files_ / (double)(sizes_.empty() ? 1 : sizes_.size());
    /* Nothing done yet gives no estimate: a run that has gone on for a second by then
       has more than a second to go. */
    bool known = share > 0;
    double left = known ? elapsed * (1 - share) / share : 0;
    if (g_shown_length == 0 && (known ? left <= kShortestRunSeconds : elapsed <= kShortestRunSeconds))
        return;
    std::string time_left = known ? Duration(left) + " left" : "time left not yet known";
    char line[LINE_SIZE];
    snprintf(line, sizeof line, "%zu of %zu files, %s of %s, %s/s, %s", done_files_, sizes_.size(),
             Amount((double)read).c_str(), Amount((double)total).c_str(),
             Amount(elapsed > 0 ? (double)read / elapsed : 0).c_str(), time_left.c_str());
    size_t length = strlen(line);
    /* Blanks over what is left of a longer line before. */
    int pad = g_shown_length > length ? (int)(g_shown_length - length) : 0;
    fprintf(stderr, "\r%s%*s", line, pad, "");
    fflush(stderr);
    g_shown_length = length + (size_t)pad;
}

void ProgressLine::Clear()
{
    if (enabled_)
        ClearProgressLine();
}
