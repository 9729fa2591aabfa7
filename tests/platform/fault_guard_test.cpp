/* The guard itself: what it catches, what it passes on, what it leaves behind, and
   that each thread's run catches its own faults. */
#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fault_guard.h"
#include "sav_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

const uint64_t kPage = 4096;
const uint64_t kViewSize = 3 * kPage;
const unsigned char kFill = 0x11;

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

/*
 * A view of three pages whose first page reads and whose other two fault, as a mapped
 * file does that was cut to one page after it was mapped. On POSIX it is such a file;
 * on Windows, which refuses to cut a mapped file, the last two pages of the view are
 * made unreadable, which faults the way Wine reports a lost page.
 */
struct FaultyView {
    unsigned char *view = NULL;
#ifndef _WIN32
    std::string path;
#endif
};

#ifdef _WIN32

FaultyView MakeFaultyView(const std::string &)
{
    FaultyView faulty;
    void *view = VirtualAlloc(NULL, kViewSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (view == NULL)
        return faulty;
    memset(view, kFill, kViewSize);
    DWORD old_protection;
    if (!VirtualProtect((unsigned char *)view + kPage, kViewSize - kPage, PAGE_NOACCESS, &old_protection)) {
        VirtualFree(view, 0, MEM_RELEASE);
        return faulty;
    }
    faulty.view = (unsigned char *)view;
    return faulty;
}

void ReleaseFaultyView(FaultyView *faulty)
{
    if (faulty->view != NULL)
        VirtualFree(faulty->view, 0, MEM_RELEASE);
}

#else

FaultyView MakeFaultyView(const std::string &name)
{
    FaultyView faulty;
    faulty.path = WriteTempFile(name + std::to_string(getpid()), Bytes(kViewSize, kFill));
    FILE *file = fopen(faulty.path.c_str(), "rb");
    if (file == NULL)
        return faulty;
    void *view = mmap(NULL, kViewSize, PROT_READ, MAP_SHARED, fileno(file), 0);
    fclose(file);
    if (view == MAP_FAILED)
        return faulty;
    if (truncate(faulty.path.c_str(), kPage) != 0) {
        munmap(view, kViewSize);
        return faulty;
    }
    faulty.view = (unsigned char *)view;
    return faulty;
}

void ReleaseFaultyView(FaultyView *faulty)
{
    if (faulty->view != NULL)
        munmap(faulty->view, kViewSize);
    remove(faulty->path.c_str());
}

#endif

/* A copy out of the view and what it should come to. A faulting copy names a byte
   of the lost pages inside its range; which one depends on how memcpy walks it. */
struct CopyRow {
    const char *name;
    uint64_t offset;
    uint64_t count;
    bool completes;
};

const CopyRow kCopyRows[] = {
    {"the whole first page", 0, kPage, true},
    {"the last byte before the cut", kPage - 1, 1, true},
    {"across the cut", kPage - 100, 200, false},
    {"the first byte after the cut", kPage, 1, false},
    {"inside the last page", 2 * kPage + 5, 10, false},
    {"the whole view", 0, kViewSize, false},
};

/* One copy; an empty text when it came out as the row says, else what went wrong. */
std::string CopyOutcome(const unsigned char *view, const CopyRow &row)
{
    static const uint64_t kNoFault = ~(uint64_t)0;
    Bytes copy(row.count, 0);
    uint64_t fault_offset = kNoFault;
    bool completed = CopyWithFaultGuard(view, kViewSize, row.offset, copy.data(), row.count, &fault_offset);
    if (completed != row.completes)
        return std::string(row.name) + (completed ? ": completed" : ": faulted at " + Hex64(fault_offset));
    if (!completed) {
        uint64_t first_lost = row.offset > kPage ? row.offset : kPage;
        if (fault_offset < first_lost || fault_offset >= row.offset + row.count)
            return std::string(row.name) + ": fault at " + Hex64(fault_offset) + ", outside the lost part of the range";
        return "";
    }
    if (fault_offset != kNoFault)
        return std::string(row.name) + ": fault offset set without a fault";
    if (copy != Bytes(row.count, kFill))
        return std::string(row.name) + ": bytes differ";
    return "";
}

TEST(FaultGuard, CopyOutOfAViewThatLostPages)
{
    FaultyView faulty = MakeFaultyView("guard_copy_");
    ASSERT_NE(faulty.view, (unsigned char *)NULL);
    for (const CopyRow &row : kCopyRows)
        EXPECT_EQ(CopyOutcome(faulty.view, row), "") << row.name;
    ReleaseFaultyView(&faulty);
}

/* Two threads copy at once, many times over, each its own row; each must see its own
   outcome every time, never the other's fault nor its jump back. */
TEST(FaultGuard, EachThreadGetsItsOwnOutcome)
{
    FaultyView faulty = MakeFaultyView("guard_threads_");
    ASSERT_NE(faulty.view, (unsigned char *)NULL);
    struct Pair {
        const CopyRow *first, *second;
    };
    const Pair pairs[] = {
        {&kCopyRows[2], &kCopyRows[0]},   /* one faults while the other doesn't */
        {&kCopyRows[3], &kCopyRows[4]},   /* both fault, at different places */
        {&kCopyRows[0], &kCopyRows[1]},   /* neither faults */
    };
    const int kRounds = 1000;
    for (const Pair &pair : pairs) {
        std::atomic<int> ready(0);
        std::string failures[2];
        const CopyRow *rows[2] = {pair.first, pair.second};
        auto work = [&](int index) {
            ready++;
            while (ready.load() < 2) {
            }
            for (int round = 0; round < kRounds && failures[index].empty(); round++) {
                std::string outcome = CopyOutcome(faulty.view, *rows[index]);
                if (!outcome.empty())
                    failures[index] = "round " + std::to_string(round) + ", " + outcome;
            }
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        EXPECT_EQ(failures[0], "") << pair.first->name << " beside " << pair.second->name;
        EXPECT_EQ(failures[1], "") << pair.second->name << " beside " << pair.first->name;
    }
    ReleaseFaultyView(&faulty);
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
    const uint64_t offsets[] = {0, kPage, kViewSize - 1};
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

TEST(FaultGuard, BusErrorInsideTheViewAbandonsTheRun)
{
    FaultyView shrunk = MakeFaultyView("guard_inside_");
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
    ReleaseFaultyView(&shrunk);
}

sigjmp_buf g_escape;
volatile int g_previous_called = 0;

void PreviousHandler(int, siginfo_t *, void *)
{
    g_previous_called++;
    siglongjmp(g_escape, 1);
}

/* Reads a byte of a view that lost it, with no guarded run; 1 when the earlier handler
   got the fault and jumped back here. */
int FaultOutsideAnyRun(const unsigned char *address)
{
    g_previous_called = 0;
    if (sigsetjmp(g_escape, 1) == 0) {
        volatile unsigned char byte = *address;
        (void)byte;
    }
    return g_previous_called;
}

/* The guard's handler stays once installed, since runs on other threads may need it,
   and hands the handler that was there before every bus error that isn't a read of a
   guarded view: during a run and after it. Last in the file, because the earlier
   handler's escape from a run leaves that run's thread in a state no test after it
   should meet. */
TEST(FaultGuard, EarlierHandlerGetsEveryOtherFault)
{
    FaultyView guarded = MakeFaultyView("guard_view_");
    FaultyView other = MakeFaultyView("guard_other_");
    ASSERT_NE(guarded.view, (unsigned char *)NULL);
    ASSERT_NE(other.view, (unsigned char *)NULL);

    struct sigaction previous;
    memset(&previous, 0, sizeof previous);
    previous.sa_sigaction = PreviousHandler;
    previous.sa_flags = SA_SIGINFO;
    sigemptyset(&previous.sa_mask);
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGBUS, &previous, &saved), 0);

    Reading inside = {guarded.view, kPage, 0, 0};
    uint64_t fault_offset = 0;
    EXPECT_FALSE(RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &inside, &fault_offset))
        << "a guarded read with an earlier handler in place";
    EXPECT_EQ(FaultOutsideAnyRun(guarded.view + kPage), 1) << "after a run that faulted, in its old view";
    Reading first_page = {guarded.view, 0, 0, 0};
    EXPECT_TRUE(RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &first_page, &fault_offset));
    EXPECT_EQ(FaultOutsideAnyRun(other.view + kPage), 1) << "after a run without fault";

    /* The earlier handler escapes from the run with a jump of its own. */
    g_previous_called = 0;
    Reading reading = {other.view, kPage, 0, 0};
    if (sigsetjmp(g_escape, 1) == 0)
        RunWithFaultGuard(guarded.view, kViewSize, ReadOneByte, &reading, &fault_offset);
    EXPECT_EQ(g_previous_called, 1) << "a fault outside the view during a run";
    EXPECT_EQ(reading.reached, 0);

    ASSERT_EQ(sigaction(SIGBUS, &saved, NULL), 0);
    ReleaseFaultyView(&guarded);
    ReleaseFaultyView(&other);
}

#endif

}  // namespace
