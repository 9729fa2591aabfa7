#include "platform/fault_guard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>

/* One guarded run. It lives on the frame of RunWithFaultGuard, which stays alive for
   the whole run; the thread's own pointer to it is all the handler needs. */
struct FaultGuard {
    sigjmp_buf resume;
    uintptr_t start;
    uint64_t size;
    volatile uintptr_t fault_address;
    volatile sig_atomic_t active;
};

/* A bus error of a read is delivered to the thread that read, so each thread finds
   its own run here. The core is linked into the program, never loaded as a shared
   library, so reading this in the handler allocates nothing. */
static thread_local FaultGuard *t_guard = NULL;

/* The handler is the process's, so it is installed by whichever run finds it missing,
   and stays: runs on other threads may be under way. g_install_lock keeps two runs
   from installing it at once, each taking the other's for the one before it. */
static pthread_mutex_t g_install_lock = PTHREAD_MUTEX_INITIALIZER;
static struct sigaction g_previous;

/* A fault that isn't a guarded read: hand it on as if the guard weren't there. */
static void PassOn(int signal_number, siginfo_t *info, void *ucontext)
{
    const struct sigaction *previous = &g_previous;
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
    FaultGuard *guard = t_guard;
    uintptr_t address = (uintptr_t)info->si_addr;
    if (guard != NULL && guard->active && address >= guard->start && address - guard->start < guard->size) {
        guard->active = 0;
        guard->fault_address = address;
        siglongjmp(guard->resume, 1);
    }
    PassOn(signal_number, info, ucontext);
}

/* The handler runs with SIGBUS unblocked, as it was where the read faulted, so the jump
   out of it leaves the thread's signal mask as it stands and no run saves the mask: a
   system call each run, in readers that make a run of each few bytes they copy. */
static const int kHandlerFlags = SA_SIGINFO | SA_NODEFER;

/* Installs the handler unless it is there already; someone may have put another in
   its place since, and that one then gets the faults that aren't ours. */
static bool InstallHandler(void)
{
    bool installed = true;
    pthread_mutex_lock(&g_install_lock);
    struct sigaction current;
    if (sigaction(SIGBUS, NULL, &current) != 0) {
        installed = false;
    } else if ((current.sa_flags & kHandlerFlags) != kHandlerFlags || current.sa_sigaction != OnBusError) {
        struct sigaction handler;
        memset(&handler, 0, sizeof handler);
        handler.sa_sigaction = OnBusError;
        handler.sa_flags = kHandlerFlags;
        sigemptyset(&handler.sa_mask);
        g_previous = current;
        installed = sigaction(SIGBUS, &handler, NULL) == 0;
    }
    pthread_mutex_unlock(&g_install_lock);
    return installed;
}

bool RunWithFaultGuard(const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context,
                       uint64_t *fault_offset)
{
    if (!InstallHandler()) {
        /* Unguarded is still better than not analysing at all. */
        proc(context);
        return true;
    }
    FaultGuard guard;
    guard.start = (uintptr_t)view;
    guard.size = size;
    guard.fault_address = 0;
    guard.active = 0;
    t_guard = &guard;
    bool completed = true;
    if (sigsetjmp(guard.resume, 0) == 0) {
        guard.active = 1;
        proc(context);
        guard.active = 0;
    } else {
        completed = false;
        *fault_offset = (uint64_t)(guard.fault_address - guard.start);
        /* A runtime that wraps the process's handlers (ThreadSanitizer's does) may block
           the signal while ours runs whatever its flags say; the jump out would leave it
           blocked, and the thread's next bus error would end the process. Only a fault
           pays for the call. */
        sigset_t bus_error;
        sigemptyset(&bus_error);
        sigaddset(&bus_error, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus_error, NULL);
    }
    t_guard = NULL;
    return completed;
}
