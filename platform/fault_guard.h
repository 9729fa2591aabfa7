#ifndef MORVANIK_FAULT_GUARD_H
#define MORVANIK_FAULT_GUARD_H

#include <stdint.h>

/* The work to be guarded; it reads the guarded bytes and may be abandoned midway. */
typedef void (*FaultGuardedProc)(void *context);

/*
 * Runs proc(context) with the size bytes at view guarded against page faults that no
 * read can recover from: on POSIX the SIGBUS of a mapped file that shrank after it was
 * mapped, on Windows the EXCEPTION_IN_PAGE_ERROR of a mapped file whose storage went
 * away (under Wine an access violation inside the view). If proc faults inside the
 * view, it is abandoned at once, and the result is false with *fault_offset the offset
 * into the view of the byte that couldn't be read. Otherwise the result is true. Any
 * other fault goes to whoever handled it before.
 *
 * The rule: the guard abandons proc by a jump, past any destructor and any release,
 * so nothing guarded owns memory or runs destructors: no vectors, no strings, no
 * zlib stream, no handle, no lock. Whatever proc stores in context for the caller to
 * read after a fault must be volatile. A reader that owns memory copies its bytes out
 * of the mapping with CopyWithFaultGuard and parses the copy outside the guard.
 *
 * Each thread has a guard of its own: runs on several threads at once each catch their
 * own faults and no other's. On one thread, one run at a time: proc starts no run of
 * its own. On POSIX the SIGBUS handler, once installed, stays for the process.
 */
bool RunWithFaultGuard(const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context,
                       uint64_t *fault_offset);

/*
 * The form for readers that build vectors, run zlib or own anything else: count bytes at
 * offset in the view are copied to dest under the guard, and the caller parses the copy
 * outside it. False, with *fault_offset the offset into the view of the byte that
 * couldn't be read, when the copy faulted; dest then holds an unknown part of the bytes.
 * The range must lie inside the view: the caller checks it against the size first.
 */
bool CopyWithFaultGuard(const unsigned char *view, uint64_t size, uint64_t offset, void *dest, uint64_t count,
                        uint64_t *fault_offset);

#endif
