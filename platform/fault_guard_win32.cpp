#include "platform/fault_guard.h"

#include <windows.h>

/* RunCaptured must have a frame of its own, whichever compiler builds it. */
#if defined(_MSC_VER)
#define MORVANIK_NOINLINE __declspec(noinline)
#else
#define MORVANIK_NOINLINE __attribute__((noinline))
#endif

/*
 * MinGW's g++ has no __try/__except, so a vectored handler catches the in-page error
 * and resumes the thread at the point captured before the run, the way
 * EXCEPTION_CONTINUE_EXECUTION resumes any thread with the context it is handed.
 *
 * One guarded run. It lives on the frame of RunWithFaultGuard, which stays alive for
 * the whole run; the thread's own pointer to it is all the handler needs.
 */
struct FaultGuard {
    CONTEXT resume;
    uintptr_t start;
    uint64_t size;
    volatile uintptr_t fault_address;
    volatile LONG active;
    volatile LONG faulted;
};

/* The handler is called on the thread that faulted, so each thread finds its own run
   here; the handler of a run on another thread sees this one's and leaves it alone. */
static thread_local FaultGuard *t_guard = NULL;

enum { FAULT_ADDRESS = 1, FAULT_PARAMETERS = 2 };

/* Wine reports a lost page of a mapped file as an access violation rather than an
   in-page error; inside a read-only view that the guarded run only reads, either
   means the same. */
static bool IsLostPage(DWORD code)
{
    return code == EXCEPTION_IN_PAGE_ERROR || code == EXCEPTION_ACCESS_VIOLATION;
}

static LONG CALLBACK OnException(EXCEPTION_POINTERS *pointers)
{
    FaultGuard *guard = t_guard;
    const EXCEPTION_RECORD *record = pointers->ExceptionRecord;
    if (guard == NULL || !guard->active || !IsLostPage(record->ExceptionCode) ||
        record->NumberParameters < FAULT_PARAMETERS)
        return EXCEPTION_CONTINUE_SEARCH;
    uintptr_t address = (uintptr_t)record->ExceptionInformation[FAULT_ADDRESS];
    if (address < guard->start || address - guard->start >= guard->size)
        return EXCEPTION_CONTINUE_SEARCH;
    guard->active = 0;
    guard->fault_address = address;
    guard->faulted = 1;
    *pointers->ContextRecord = guard->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

/* Kept out of line so that the captured context belongs to a frame of its own, which
   stays alive for the whole guarded run. */
static MORVANIK_NOINLINE void RunCaptured(FaultGuard *guard, FaultGuardedProc proc, void *context)
{
    guard->faulted = 0;
    RtlCaptureContext(&guard->resume);
    /* Reached twice after a fault: once on the way in, once when the handler resumes. */
    if (guard->faulted)
        return;
    guard->active = 1;
    proc(context);
    guard->active = 0;
}

bool RunWithFaultGuard(const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context,
                       uint64_t *fault_offset)
{
    /* Each run adds the handler and takes it away again; Windows keeps the list of
       handlers safe for several threads doing so at once. */
    PVOID handler = AddVectoredExceptionHandler(1, OnException);
    if (handler == NULL) {
        /* Unguarded is still better than not analysing at all. */
        proc(context);
        return true;
    }
    FaultGuard guard;
    guard.start = (uintptr_t)view;
    guard.size = size;
    guard.fault_address = 0;
    guard.active = 0;
    guard.faulted = 0;
    t_guard = &guard;
    RunCaptured(&guard, proc, context);
    t_guard = NULL;
    RemoveVectoredExceptionHandler(handler);
    if (!guard.faulted)
        return true;
    *fault_offset = (uint64_t)(guard.fault_address - guard.start);
    return false;
}
