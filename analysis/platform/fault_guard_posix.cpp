#include "platform/fault_guard.h"

#include <setjmp.h>
#include <signal.h>
#include <string.h>

/* The one guarded run; the signal handler reads it, so it can't live on a stack frame
   that the handler can't reach. */
struct FaultGuard {
    sigjmp_buf resume;
    struct sigaction previous;
    uintptr_t start;
    uint64_t size;
    volatile uintptr_t fault_address;
    volatile sig_atomic_t active;
};

static FaultGuard g_guard;

/* A fault that isn't ours: hand it on as if the guard weren't there. */
static void PassOn(int signal_number, siginfo_t *info, void *ucontext)
{
    const struct sigaction *previous = &g_guard.previous;
    if ((previous->sa_flags & SA_SIGINFO) != 0 && previous->sa_sigaction != NULL) {
        previous->sa_sigaction(signal_number, info, ucontext);
    } else if (previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
        previous->sa_handler(signal_number);
    } else {
        /* Returning re-runs the faulting instruction, which now meets the default action:
           a SIGBUS can't be ignored without looping for ever. */
        struct sigaction fallback;
        memset(&fallback, 0, sizeof fallback);
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal_number, &fallback, NULL);
    }
}

static void OnBusError(int signal_number, siginfo_t *info, void *ucontext)
{
    uintptr_t address = (uintptr_t)info->si_addr;
    if (g_guard.active && address >= g_guard.start && address - g_guard.start < g_guard.size) {
        g_guard.active = 0;
        g_guard.fault_address = address;
        siglongjmp(g_guard.resume, 1);
    }
    PassOn(signal_number, info, ucontext);
}

bool RunWithFaultGuard(const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context,
                       uint64_t *fault_offset)
{
    struct sigaction handler;
    memset(&handler, 0, sizeof handler);
    handler.sa_sigaction = OnBusError;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);

    g_guard.start = (uintptr_t)view;
    g_guard.size = size;
    g_guard.fault_address = 0;
    g_guard.active = 0;
    if (sigaction(SIGBUS, &handler, &g_guard.previous) != 0) {
        /* Unguarded is still better than not analysing at all. */
        proc(context);
        return true;
    }
    bool completed = true;
    /* The saved signal mask comes back with the jump, unblocking SIGBUS again. */
    if (sigsetjmp(g_guard.resume, 1) == 0) {
        g_guard.active = 1;
        proc(context);
        g_guard.active = 0;
    } else {
        completed = false;
        *fault_offset = (uint64_t)(g_guard.fault_address - g_guard.start);
    }
    sigaction(SIGBUS, &g_guard.previous, NULL);
    return completed;
}
