#ifndef MORVANIK_PLATFORM_THREADS_AT_ONCE_H
#define MORVANIK_PLATFORM_THREADS_AT_ONCE_H

#include <stddef.h>

#include <functional>
#include <thread>

/*
 * Runs part(k, own_thread) for each k below count and returns when all are done: part 0
 * on the calling thread, the others on threads of their own. A part whose thread can't
 * be started (the system is out of threads) runs on the calling thread after part 0,
 * with own_thread false, so a run needs no more than the thread it has. Where part 0
 * must know how many of the others run beside it (it waits for what they make), on_threads
 * receives that count before part 0 starts.
 */
void RunPartsAtOnce(size_t count, const std::function<void(size_t part, bool own_thread)> &part,
                    size_t *on_threads = nullptr);

/*
 * Starts work on a thread of its own in *thread, for the producers and consumers of a
 * pipeline, which wait on one another and so can't be run one after another. False, with
 * *thread left as it was, when the system has no thread to spare: the caller then does
 * without, in its own way.
 */
bool StartThread(std::thread *thread, std::function<void()> work);

/* The processors the program may run on, at least 1. */
unsigned ProcessorCount();

#endif
