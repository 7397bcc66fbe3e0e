// In the program every drive's files are used from its own threads under its own lock; two drives
// never share a lock. Nothing inside the store may be shared between drives without a guard.
#include "TestUtil.h"

#include <filebase/ConverterFile.h>

#include <thread>

using namespace kxtest;

namespace {

class ConcurrentDrivesTest : public TempDirTest {};

TEST_F(ConcurrentDrivesTest, DrivesOnTheirOwnThreadsShareNothing)
{
    auto work = [this](const std::string& name, int seed) {
        tagKXDate today{2024, 3, 13};
        CConverterFile file([&today] { return today; });
        tagConverterInfo d;
        d.strModel = "VQ7400";
        d.strName = name;
        ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
        for (int i = 0; i < 200; ++i) {
            tagValueInfo r;
            r.nValue[0] = seed + i;
            ASSERT_TRUE(file.AddState(r));
            if (i % 50 == 0) {
                ASSERT_TRUE(file.DelState(0));
                unsigned short v[100] = {};
                ASSERT_TRUE(file.SaveConfig(v, i / 50));
                ASSERT_NE(file.GetFaultByTime(1, 1 + i / 50), nullptr);
            }
            if (i == 100)
                today = {2024, 3, 14};
        }
        EXPECT_EQ(file.GetStateCount(), 98); // day 14: adds 101..199, one deleted at 150
    };
    std::thread a(work, "A", 0);
    std::thread b(work, "B", 100000);
    a.join();
    b.join();
}

} // namespace
