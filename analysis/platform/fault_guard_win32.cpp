#include "platform/fault_guard.h"

#include <windows.h>

/*
 * MinGW's g++ has no __try/__except, so a vectored handler catches the in-page error
 * and resumes the thread at the point captured before the run, the way
 * EXCEPTION_CONTINUE_EXECUTION resumes any thread with the context it is handed.
 */
struct FaultGuard {
    CONTEXT resume;
    uintptr_t start;
    uint64_t size;
    volatile uintptr_t fault_address;
    volatile LONG active;
    volatile LONG faulted;
};

static FaultGuard g_guard;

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
    const EXCEPTION_RECORD *record = pointers->ExceptionRecord;
    if (!g_guard.active || !IsLostPage(record->ExceptionCode) || record->NumberParameters < FAULT_PARAMETERS)
        return EXCEPTION_CONTINUE_SEARCH;
    uintptr_t address = (uintptr_t)record->ExceptionInformation[FAULT_ADDRESS];
    if (address < g_guard.start || address - g_guard.start >= g_guard.size)
        return EXCEPTION_CONTINUE_SEARCH;
    g_guard.active = 0;
    g_guard.fault_address = address;
    g_guard.faulted = 1;
    *pointers->ContextRecord = g_guard.resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

/* Kept out of line so that the captured context belongs to a frame of its own, which
   stays alive for the whole guarded run. */
static void __attribute__((noinline)) RunCaptured(FaultGuardedProc proc, void *context)
{
    g_guard.faulted = 0;
    RtlCaptureContext(&g_guard.resume);
    /* Reached twice after a fault: once on the way in, once when the handler resumes. */
    if (g_guard.faulted)
        return;
    g_guard.active = 1;
    proc(context);
    g_guard.active = 0;
}

bool RunWithFaultGuard(const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context,
                       uint64_t *fault_offset)
{
    g_guard.start = (uintptr_t)view;
    g_guard.size = size;
    g_guard.fault_address = 0;
    g_guard.active = 0;
    PVOID handler = AddVectoredExceptionHandler(1, OnException);
    if (handler == NULL) {
        /* Unguarded is still better than not analysing at all. */
        proc(context);
        return true;
    }
    RunCaptured(proc, context);
    RemoveVectoredExceptionHandler(handler);
    if (!g_guard.faulted)
        return true;
    *fault_offset = (uint64_t)(g_guard.fault_address - g_guard.start);
    return false;
}
