#include "DemoProject.h"

#include <filebase/ProjectAllFile.h>

#include <filesystem>

namespace kivora::demo {

namespace {

constexpr int32_t Loopback(int last) { return (127 << 24) | last; }

tagConverterInfo Drive(const char* model, const char* version, const char* name)
{
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = version;
    d.strName = name;
    return d;
}

} // namespace

std::vector<tagConverterInfo> DemoDrives()
{
    // Addresses, ports, stations and COM numbers are those of tools/drivesim/demo.sim.
    tagConverterInfo pump = Drive("KV300", "1.00", "KV300 pump");
    pump.nCommType = COMM_TYPE_ETHERNET_UDP;
    pump.dwIP = Loopback(2);
    pump.nDataPort = 6000;
    pump.nOsciPort = 6001;
    pump.nStation = 1;

    tagConverterInfo fan = Drive("VQ7400", "2.00", "VQ7400 fan");
    fan.nCommType = COMM_TYPE_MODBUS_TCP;
    fan.dwIP = Loopback(3);
    fan.nDataPort = 1502;
    fan.nStation = 1;

    tagConverterInfo compressor = Drive("uMPX", "1.00", "uMPX compressor");
    compressor.nCommType = COMM_TYPE_SERIAL;
    compressor.nComPort = 3;
    compressor.nStation = 1;
    compressor.nBaud = 19200;
    compressor.nDataBits = 8;
    compressor.nStopBits = 1;
    compressor.cParity = 'n';

    return {pump, fan, compressor};
}

std::string MakeDemoProject(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    const std::string name = kDemoProjectName;
    const std::string path = (fs::path(folder) / name / (name + ".kpj")).string();
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;

    const std::vector<tagConverterInfo> drives = DemoDrives();
    CProjectAllFile project;
    enErrorMessage rc = project.CreateProject(folder, name, &drives.front());
    if (rc != ERR_OK) {
        error = "cannot create the demo project in " + folder + " (code " + std::to_string(rc) + ")";
        return {};
    }
    for (const tagConverterInfo& d : drives) {
        rc = project.AddConverter(&d);
        if (rc != ERR_OK) {
            error = "cannot add drive \"" + d.strName + "\" to the demo project (code " + std::to_string(rc) + ")";
            project.CloseProject();
            return {};
        }
    }
    project.CloseProject();
    return path;
}

} // namespace kivora::demo
