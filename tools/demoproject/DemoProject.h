// The demo project: one drive of each shipped model, linked to the simulated drives of
// tools/drivesim/demo.sim (UDP, Modbus-TCP and a serial line, one each).
#pragma once

#include <filebase/ProjectFile.h>

#include <string>
#include <vector>

namespace kivora::demo {

inline constexpr const char* kDemoProjectName = "KivoraDemo";

// The drive records of the demo project, in project order.
std::vector<tagConverterInfo> DemoDrives();

// Creates "<folder>/KivoraDemo/KivoraDemo.kpj" with the demo drives. An existing demo project is
// left as it is (it may hold the user's history). Returns the project file's path, or an empty
// text with error set.
std::string MakeDemoProject(const std::string& folder, std::string& error);

} // namespace kivora::demo
