/* The guard itself: what it catches, what it passes on, and what it leaves behind. */
#include <string.h>

#include <gtest/gtest.h>

#include "platform/fault_guard.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include "sav_fixture.h"
#endif

namespace {

const uint64_t kViewSize = 3 * 4096;

struct Reading {
    const unsigned char *view;
    uint64_t offset;        /* where the read that may fault happens */
    volatile int reached;   /* 1 once the read returned */
    unsigned sum;
};

void ReadOneByte(void *context)
{
    Reading *reading = (Reading *)context;
    reading->sum += reading->view[reading->offset];
    reading->reached = 1;
}

TEST(FaultGuard, RunWithoutFaultCompletes)
{
    static unsigned char bytes[16] = {7};
    Reading reading = {bytes, 0, 0, 0};
    uint64_t fault_offset = 12345;
    EXPECT_TRUE(RunWithFaultGuard(bytes, sizeof bytes, ReadOneByte, &reading, &fault_offset));
    EXPECT_EQ(reading.reached, 1);
    EXPECT_EQ(reading.sum, 7u);
    EXPECT_EQ(fault_offset, 12345u) << "untouched without a fault";
}

#ifdef _WIN32

/* Wine gives a mapped file no way of vanishing under a view, so the in-page error is
   raised as the memory manager would raise it, with the address of the failed read. */
struct Raising {
    const unsigned char *address;
    volatile int reached;
};

void RaiseInPageError(void *context)
{
    Raising *raising = (Raising *)context;
    ULONG_PTR information[2] = {0, (ULONG_PTR)raising->address};
    RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 2, information);
    raising->reached = 1;
}

volatile LONG g_passed_on = 0;

LONG CALLBACK CountPassedOn(EXCEPTION_POINTERS *pointers)
{
    if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR)
        return EXCEPTION_CONTINUE_SEARCH;
    g_passed_on++;
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(FaultGuard, InPageErrorInsideTheViewAbandonsTheRun)
{
    static unsigned char view[kViewSize];
    const uint64_t offsets[] = {0, 4096, kViewSize - 1};
    for (uint64_t offset : offsets) {
        Raising raising = {view + offset, 0};
        uint64_t fault_offset = 0;
        EXPECT_FALSE(RunWithFaultGuard(view, sizeof view, RaiseInPageError, &raising, &fault_offset))
            << "offset " << offset;
        EXPECT_EQ(raising.reached, 0) << "offset " << offset;
        EXPECT_EQ(fault_offset, offset);
    }
}

TEST(FaultGuard, InPageErrorOutsideTheViewIsPassedOn)
{
    static unsigned char view[kViewSize];
    static unsigned char elsewhere[16];
    PVOID fallback = AddVectoredExceptionHandler(0, CountPassedOn);
    ASSERT_NE(fallback, (PVOID)NULL);
    g_passed_on = 0;
    Raising raising = {elsewhere, 0};
    uint64_t fault_offset = 0;
    EXPECT_TRUE(RunWithFaultGuard(view, sizeof view, RaiseInPageError, &raising, &fault_offset));
    EXPECT_EQ(raising.reached, 1);
    EXPECT_EQ(g_passed_on, 1);
    /* Once the run is over, an in-page error even inside the old view isn't the guard's. */
    g_passed_on = 0;
    RaiseInPageError(&raising);
    Raising inside = {view, 0};
    RaiseInPageError(&inside);
    EXPECT_EQ(g_passed_on, 2);
    RemoveVectoredExceptionHandler(fallback);
}

#else

/* A mapping of a file that is cut to its first page once mapped. */
struct ShrunkView {
    std::string path;
    unsigned char *view = NULL;
};

ShrunkView MapThenShrink(const std::string &name)
{
    ShrunkView shrunk;
    shrunk.path = WriteTempFile(name + std::to_string(getpid()), Bytes(kViewSize, 0x11));
    FILE *file = fopen(shrunk.path.c_str(), "rb");
    if (file == NULL)
        return shrunk;
    void *view = mmap(NULL, kViewSize, PROT_READ, MAP_SHARED, fileno(file), 0);
    fclose(file);
    if (view == MAP_FAILED || truncate(shrunk.path.c_str(), 4096) != 0)
        return shrunk;
    shrunk.view = (unsigned char *)view;
    return shrunk;
}

void Unmap(ShrunkView *shrunk)
{
    if (shrunk->view != NULL)
        munmap(shrunk->view, kViewSize);
    remove(shrunk->path.c_str());
}

TEST(FaultGuard, BusErrorInsideTheViewAbandonsTheRun)
{
    ShrunkView shrunk = MapThenShrink("guard_inside_");
    ASSERT_NE(shrunk.view, (unsigned char *)NULL);
    struct Row {
        uint64_t offset;
        bool completes;
        uint64_t fault_offset;
    };
    const Row rows[] = {{0, true, 0}, {4095, true, 0}, {4096, false, 4096}, {4097 + 100, false, 4197},
                        {kViewSize - 1, false, kViewSize - 1}};
    for (const Row &row : rows) {
        Reading reading = {shrunk.view, row.offset, 0, 0};
        uint64_t fault_offset = 0;
        bool completed = RunWithFaultGuard(shrunk.view, kViewSize, ReadOneByte, &reading, &fault_offset);
        EXPECT_EQ(completed, row.completes) << "offset " << row.offset;
        EXPECT_EQ(reading.reached, row.completes ? 1 : 0) << "offset " << row.offset;
        EXPECT_EQ(fault_offset, row.fault_offset) << "offset " << row.offset;
    }
    Unmap(&shrunk);
}

sigjmp_buf g_escape;
volatile int g_previous_called = 0;

void PreviousHandler(int, siginfo_t *, void *)
{
    g_previous_called++;
    siglongjmp(g_escape, 1);
}

/* The guard restores whatever handler was there, and hands that handler every bus
   error that isn't a read of the guarded view. */
TEST(FaultGuard, PreviousHandlerIsKeptAndGetsOtherFaults)
{
    ShrunkView guarded = MapThenShrink("guard_view_");
    ShrunkView other = MapThenShrink("guard_other_");
    ASSERT_NE(guarded.view, (unsigned char *)NULL);
    ASSERT_NE(other.view, (unsigned char *)NULL);

    struct sigaction previous;
    memset(&previous, 0, sizeof previous);
    previous.sa_sigaction = PreviousHandler;
    previous.sa_flags = SA_SIGINFO;
    sigemptyset(&previous.sa_mask);
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGBUS, &previous, &saved), 0);

    Reading inside = {guarded.view, 4096, 0, 0};
    uint64_t fault_offset = 0;
    EXPECT_FALSE(RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &inside, &fault_offset));
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGBUS, NULL, &now), 0);
    EXPECT_TRUE((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == PreviousHandler)
        << "the earlier handler is back after a fault";
    Reading first_page = {guarded.view, 0, 0, 0};
    EXPECT_TRUE(RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &first_page, &fault_offset));
    ASSERT_EQ(sigaction(SIGBUS, NULL, &now), 0);
    EXPECT_TRUE((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == PreviousHandler)
        << "the earlier handler is back after a run without fault";

    /* The earlier handler escapes with a jump of its own, so the guard is left installed
       here and the test puts things back itself. */
    g_previous_called = 0;
    Reading reading = {other.view, 4096, 0, 0};
    if (sigsetjmp(g_escape, 1) == 0)
        RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &reading, &fault_offset);
    EXPECT_EQ(g_previous_called, 1) << "a fault outside the view goes to the earlier handler";
    EXPECT_EQ(reading.reached, 0);

    ASSERT_EQ(sigaction(SIGBUS, &saved, NULL), 0);
    Unmap(&guarded);
    Unmap(&other);
}

#endif

}  // namespace
