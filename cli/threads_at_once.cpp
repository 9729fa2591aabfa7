/*
 * Spreads numbered parts over threads, keeping the first for the caller.
 */
#include "threads_at_once.h"

#include <system_error>
#include <thread>
#include <vector>

void RunPartsAtOnce(size_t count, const std::function<void(size_t part, bool own_thread)> &part)
{
    std::vector<std::thread> threads;
    size_t started = count > 0 ? 1 : 0;
    try {
        for (; started < count; started++)
            threads.emplace_back(part, started, true);
    } catch (const std::system_error &) {
    }
    if (count > 0)
        part(0, false);
    // If starting part 2 of four fails, started stays 2, so parts 2 and 3 run here.
    for (size_t k = started; k < count; k++)
        part(k, false);
    for (std::thread &thread : threads)
        thread.join();
}
