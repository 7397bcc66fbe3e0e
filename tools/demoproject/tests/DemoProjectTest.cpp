// The demo project opens with the store and names the drives the simulator's demo set starts.
#include "DemoProject.h"

#include <filebase/ProjectAllFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string tmpl = (fs::temp_directory_path() / "kivora-demo-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoProject, OpensWithEveryDemoDriveAndItsLink)
{
    TempFolder dir;
    std::string error;
    const std::string path = kivora::demo::MakeDemoProject(dir.path.string(), error);
    ASSERT_FALSE(path.empty()) << error;

    CProjectAllFile project;
    ASSERT_EQ(project.OpenProject(path), ERR_OK);
    const tagProjectSaveInfo info = project.GetInfo();
    const auto expected = kivora::demo::DemoDrives();
    ASSERT_EQ(info.nCount, static_cast<int>(expected.size()));
    for (int i = 0; i < info.nCount; ++i) {
        const tagConverterInfo& got = *info.pConverter[i];
        EXPECT_EQ(got.strModel, expected[i].strModel);
        EXPECT_EQ(got.strName, expected[i].strName);
        EXPECT_EQ(got.nCommType, expected[i].nCommType);
        EXPECT_EQ(got.dwIP, expected[i].dwIP);
        EXPECT_EQ(got.nDataPort, expected[i].nDataPort);
        EXPECT_EQ(got.nComPort, expected[i].nComPort);
        EXPECT_NE(project.FindConverterFile(got.strName), nullptr);
    }
    project.CloseProject();
}

TEST(DemoProject, DrivesAreThoseOfTheSimulatorsDemoSet)
{
    const char* src = std::getenv("KIVORA_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string sim = ReadFile(fs::path(src) / "tools/drivesim/demo.sim");
    for (const tagConverterInfo& d : kivora::demo::DemoDrives()) {
        const std::string version =
            d.strModel + ":" + d.strVersion + ", name=" + d.strName + ", station=" + std::to_string(d.nStation);
        EXPECT_NE(sim.find(version), std::string::npos) << version;
    }
}

TEST(DemoProject, AnExistingDemoProjectIsLeftAsItIs)
{
    TempFolder dir;
    std::string error;
    const std::string path = kivora::demo::MakeDemoProject(dir.path.string(), error);
    ASSERT_FALSE(path.empty()) << error;
    const std::string before = ReadFile(path);
    EXPECT_EQ(kivora::demo::MakeDemoProject(dir.path.string(), error), path);
    EXPECT_EQ(ReadFile(path), before);
}

} // namespace
