// What the trend's tests against simulated drives share: a project record of a drive on UDP, the
// record files of a folder in the order they were written, and the rated value a record stores
// for a channel that converts by a drive parameter.
#pragma once

#include "MachineTestSupport.h"
#include "Trend.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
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

// The automatic record files of the folder, oldest first.
inline QStringList RecordFileNames(const QDir& folder)
{
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files))
        if (IsTrendRecordFileName(name))
            names.push_back(name);
    std::sort(names.begin(), names.end(), TrendRecordFileBefore);
    return names;
}

// The rated value a record stores for a channel of conversion kind 2 whose drive parameter holds
// `parameter`: the value with the term's factor, over the parameter's scale.
inline float RatedFor(const tagOsciChannel& ch, int parameter)
{
    float p = static_cast<float>(parameter);
    if (ch.bTermFactor[0])
        p = p * ch.fTermFactor[0];
    const int scale = std::abs(ch.nTermScale[0]);
    return p / static_cast<float>(scale == 0 ? 1 : scale);
}

} // namespace trendtest
