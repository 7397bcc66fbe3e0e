// What the trend's tests against simulated drives share: a project record of a drive on UDP.
#pragma once

#include "MachineTestSupport.h"

#include <string>

namespace trendtest {

// A drive record linked over UDP to ip:port, its oscilloscope stream at port + 1.
inline tagConverterInfo UdpDrive(const std::string& name, const char* ip, int port, const std::string& model,
                                 const std::string& version)
{
    tagConverterInfo r = machinetest::Record(model, version, COMM_TYPE_ETHERNET_UDP, name);
    r.dwIP = static_cast<int32_t>(machinetest::Ip(ip));
    r.nDataPort = port;
    r.nOsciPort = port + 1;
    return r;
}

} // namespace trendtest
