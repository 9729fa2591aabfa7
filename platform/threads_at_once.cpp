#include "platform/threads_at_once.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <system_error>
#include <utility>
#include <vector>

bool StartThread(std::thread *thread, std::function<void()> work)
{
    try {
        *thread = std::thread(std::move(work));
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void RunPartsAtOnce(size_t count, const std::function<void(size_t part, bool own_thread)> &part, size_t *on_threads)
{
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    size_t started = count > 0 ? 1 : 0;
    for (; started < count; started++) {
        threads.emplace_back();
        if (!StartThread(&threads.back(), [&part, started] { part(started, true); })) {
            threads.pop_back();
            break;
        }
    }
    if (on_threads != nullptr)
        *on_threads = threads.size();
    if (count > 0)
        part(0, false);
    for (size_t k = started; k < count; k++)
        part(k, false);
    for (std::thread &thread : threads)
        thread.join();
}

unsigned ProcessorCount()
{
#if defined(__linux__)
    /* The system's count ignores a program started on some of its cores (taskset, a batch
       system's share): threads for all of them there only take turns on the few. */
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return (unsigned)CPU_COUNT(&allowed);
#endif
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}
