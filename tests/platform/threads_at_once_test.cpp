// Parts run at once: each exactly once, the first on the calling thread, and all done
// when the call returns.
#include <stddef.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/threads_at_once.h"

namespace {

TEST(ThreadsAtOnce, EveryPartRunsOnceTheFirstOnTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    for (size_t count : {0u, 1u, 2u, 9u}) {
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> ran_on(count);
        std::vector<int> own(count, -1);
        size_t on_threads = 99, seen_by_first = 99;
        RunPartsAtOnce(
            count,
            [&](size_t part, bool own_thread) {
                if (part == 0)
                    seen_by_first = on_threads;
                runs[part]++;
                ran_on[part] = std::this_thread::get_id();
                own[part] = own_thread;
            },
            &on_threads);
        size_t owned = 0;
        for (int o : own)
            owned += o == 1;
        /* the first part knows, before it starts, how many run beside it */
        EXPECT_EQ(on_threads, owned) << count << " parts";
        if (count > 0) {
            EXPECT_EQ(seen_by_first, owned) << count << " parts";
        }
        for (size_t part = 0; part < count; part++) {
            EXPECT_EQ(runs[part].load(), 1) << count << " parts, part " << part;
            /* own_thread says where the part ran */
            EXPECT_EQ(own[part] == 1, ran_on[part] != caller) << count << " parts, part " << part;
        }
        if (count > 0) {
            EXPECT_EQ(ran_on[0], caller) << count << " parts";
        }
    }
}

}  // namespace
