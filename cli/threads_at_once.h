#ifndef MORVANIK_CLI_THREADS_AT_ONCE_H
#define MORVANIK_CLI_THREADS_AT_ONCE_H

#include <stddef.h>

#include <functional>

/* Runs part(k, own_thread) for each k below count and returns when all are done: part 0
   on the calling thread, the others on threads of their own. A part whose thread can't
   be started (the system is out of threads) runs on the calling thread after part 0,
   with own_thread false, so a run needs no more than the thread it has. */
void RunPartsAtOnce(size_t count, const std::function<void(size_t part, bool own_thread)> &part);

#endif
