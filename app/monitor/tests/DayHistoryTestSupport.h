// What the tests of the day history views share: drives of the test's own whose project store
// folder lies in the test's folder and takes "today" from the test, past days written as record
// files with their day's modification time, and the views made on their own.
#pragma once

#include "DayHistoryForm.h"
#include "FaultViewsTestSupport.h"

#include <QComboBox>

#include <filebase/ConverterFile.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace dayhistorytest {

using namespace faultviewstest;

// A record of the integers given (the first is the time of day in milliseconds).
inline tagValueInfo Record(std::initializer_list<std::int32_t> values)
{
    tagValueInfo r;
    r.nStrCount = 0;
    r.nValCount = 0;
    for (std::int32_t v : values)
        r.nValue[r.nValCount++] = v;
    return r;
}

inline std::int32_t At(int h, int m, int s, int ms = 0) { return ((h * 60 + m) * 60 + s) * 1000 + ms; }

// A drive of the test's own with a store of its own; the store and the views share "today".
class OwnDrive {
public:
    OwnDrive(const fs::path& root, const char* model, const char* version, const char* name, const tagKXDate& today)
        : root_(root), name_(name), today_(today)
    {
        machine = std::make_unique<CMachine>(QString::fromLatin1(model), QString::fromLatin1(version));
        info_.strModel = model;
        info_.strVersion = version;
        info_.strName = name;
        info_.nCommType = COMM_TYPE_SERIAL;
        info_.nComPort = 40;
    }
    ~OwnDrive()
    {
        if (file) {
            machine->SetConverterFile(nullptr);
            file->Close();
        }
    }
    // Opens the store (after the test wrote what today's files are to hold).
    bool Open()
    {
        const tagKXDate today = today_;
        file = std::make_unique<CConverterFile>([today] { return today; });
        if (file->Open(root_.string(), &info_) != ERR_OK)
            return false;
        machine->SetConverterFile(file.get());
        return true;
    }
    fs::path DayPath(const char* kind, int month, int day) const
    {
        return root_ / name_ / std::to_string(month) / (std::string(kind) + "_" + std::to_string(day) + ".kxdb");
    }
    // Writes a day file with these records, last modified at noon of that date.
    void WriteDay(const char* kind, const tagKXDate& date, const std::vector<tagValueInfo>& records) const
    {
        const fs::path path = DayPath(kind, date.month, date.day);
        fs::create_directories(path.parent_path());
        CDataFile f;
        ASSERT_EQ(f.Open(path.string(), true), ERR_OK) << path;
        for (const tagValueInfo& r : records)
            ASSERT_TRUE(f.AddTip(r, false, false));
        ASSERT_TRUE(f.Save());
        f.Close();
        const timespec noon{static_cast<time_t>(KXLocalMidnight(date) + 12 * 3600), 0};
        const timespec times[2] = {noon, noon};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    std::unique_ptr<CMachine> machine;
    std::unique_ptr<CConverterFile> file;

private:
    fs::path root_;
    std::string name_;
    tagKXDate today_;
    tagConverterInfo info_;
};

// The texts of a list's column 0..columns-1 for every row.
inline std::vector<std::vector<QString>> Rows(CTreeListCtrl* list, int columns)
{
    std::vector<std::vector<QString>> out;
    for (int row = 0; row < list->GetRowCount(); ++row)
        out.push_back(RowTexts(list, list->GetItemOfRow(row), columns));
    return out;
}

// The user picks entry `index` of a list.
inline void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

inline std::vector<QString> Entries(QComboBox* combo)
{
    std::vector<QString> out;
    for (int i = 0; i < combo->count(); ++i)
        out.push_back(combo->itemText(i));
    return out;
}

// The models the tests use, loaded once per program.
inline void LoadModels(std::initializer_list<const char*> models)
{
    for (const char* model : models)
        if (!GetMachineConfigList()->IsKnown(QString::fromLatin1(model)))
            GetReadExcelConfigure()->LoadMachineFiles(QString::fromLatin1(model));
}

// The loaded STATUS table of a model records exactly the first `count` rows, with these scales
// (repeated); every other row is not recorded.
inline void RecordStatusRows(const char* model, const char* version, int count, std::vector<int> scales)
{
    CFunCodeData* data = GetMachineConfigList()->Find(QString::fromLatin1(model), QString::fromLatin1(version));
    ASSERT_NE(data, nullptr) << model;
    ASSERT_TRUE(data->statusTable);
    tagStatusTable& table = *data->statusTable;
    table.count = std::max(table.count, count);
    for (int i = 0; i < table.count; ++i) {
        table.items[i].isSave = i < count ? 1 : 0;
        if (i < count) {
            table.items[i].scale = static_cast<int16_t>(scales[static_cast<std::size_t>(i) % scales.size()]);
            table.items[i].name = QStringLiteral("S%1").arg(i);
        }
    }
}

} // namespace dayhistorytest
