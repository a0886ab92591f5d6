#include "tools/BatchRender.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <vector>

// --jobs defaults to the cores this process may run on, not the machine's: a
// process limited to two cores of many starts two renders at once.
TEST (BatchRender, DefaultParallelismIsTheCoresThisProcessMayUse)
{
    cpu_set_t original;
    ASSERT_EQ (sched_getaffinity (0, sizeof (original), &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &original))
            allowed.push_back (cpu);
    ASSERT_FALSE (allowed.empty());
    EXPECT_EQ (veltrane::render::usableCores(), (int) allowed.size());

    for (const size_t count : { (size_t) 1, (size_t) 2, allowed.size() - 1 })
    {
        if (count < 1 || count > allowed.size())
            continue;
        cpu_set_t limited;
        CPU_ZERO (&limited);
        for (size_t i = 0; i < count; ++i)
            CPU_SET (allowed[i], &limited);
        ASSERT_EQ (sched_setaffinity (0, sizeof (limited), &limited), 0);
        EXPECT_EQ (veltrane::render::usableCores(), (int) count) << count << " of " << allowed.size() << " cores allowed";
        ASSERT_EQ (sched_setaffinity (0, sizeof (original), &original), 0);
    }
}
