#pragma once

#include "SimModel.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace drivesim::test {

// The databases the normal build makes from data/Database, beside the program.
inline std::string DatabaseFolder()
{
    return (std::filesystem::path(DRIVESIM_EXE).parent_path() / "Database").string();
}

inline SimModel Load(const std::string& model, const std::string& version)
{
    SimModel m;
    std::string error;
    EXPECT_TRUE(LoadModel(DatabaseFolder(), "EN", model, version, &m, &error)) << error;
    return m;
}

} // namespace drivesim::test
