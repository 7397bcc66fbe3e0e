// The automatic recording's files: where the disk fill level comes from, which names are those of
// automatic records, and the record sink the trend writes its record files with.
#pragma once

#include "TrendRecords.h"

#include <QString>

#include <cstdint>

class CTrend;

// The size of the disk holding a folder and the space its user may still fill, in bytes.
struct tagTrendDiskSpace {
    std::uint64_t nCapacity = 0;
    std::uint64_t nAvailable = 0;
};

// Measures the disk that holds a folder; tests put a fake disk in its place.
class ITrendDiskSpace {
public:
    virtual ~ITrendDiskSpace() = default;
    // False when the disk cannot be measured.
    virtual bool Query(const QString& folder, tagTrendDiskSpace* out) = 0;
};

// The file system's own figures (std::filesystem::space); lives as long as the process.
ITrendDiskSpace* GetSystemDiskSpace();

// True for the name (without folder) of an automatic record file: "YYYYMMDD hhmmss.osc", or
// the same with "_2", "_3" ... before ".osc".
bool IsTrendRecordFileName(const QString& name);
// The order in which record files are purged: by time, then by the number behind "_".
bool TrendRecordFileBefore(const QString& a, const QString& b);

// Writes every record handed over into a record file of its own (CTrend::WriteRecordFile), on
// the trend's writer thread.
class CTrendRecordFileSink : public ITrendRecordSink {
public:
    explicit CTrendRecordFileSink(CTrend* trend) : m_trend(trend) {}
    void WriteRecord(const tagTrendRecord& record) override;

private:
    CTrend* m_trend;
};
