/*
 * Loads the drive-type databases through a threaded loader and turns their tables into entries of
 * the configuration list. LoadMachineList has to come first, because ScanDatabases matches file
 * names against the rows it read; LoadMachineFiles then loads the files that the scan recorded for
 * one model. The loader reports through LoadDataCallBack to OnLoadDataEvent, which parses each
 * finished file while the caller waits. Parsing faults travel back as the file's load result, and
 * m_loadDone and m_pendingFiles tell the caller when to read them.
 */
#include "ReadExcelConfigure.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace {

// Guards the making and deleting of the instance, not its use: a pointer from
// GetReadExcelConfigure is valid only until ReleaseReadExcelConfigure.
std::mutex g_loaderLock;
CReadExcelConfigure* g_instance = nullptr;

// The loader tells the end of a load, but not the end of clearing its buffers: that wait looks
// again this often (a project open waits for it twice).
constexpr auto kPollPeriod = std::chrono::milliseconds(2);
const char* const kModelListFile = "MACHINE_LIST.kxdb";
const char* const kModelListTable = "MACHINE_LIST";
// The tables every model file needs besides its FUNCODE tables. SDSIGNAL is optional: the
// converter does not write it.
const char* const kRequiredTables[] = {"STATUS", "ALARM", "COMSIGNAL", "ETHSIGNAL"};

std::string ToStd(const QString& s) { return s.toStdString(); }
QString FromStd(const std::string& s) { return QString::fromStdString(s); }

// The loader's grid, read cell by cell as text.
class CLoaderGrid : public ITableGrid {
public:
    // Borrows the loader's grid without owning it, so the adapter must not be used after
    // clearAllDataBuffer. A null grid reads as zero rows and columns, and a cell without text as
    // an empty string.
    explicit CLoaderGrid(const CStdStringArray* grid) : m_grid(grid) {}
    int GetRow() const override { return m_grid ? m_grid->getRow() : 0; }
    int GetCol() const override { return m_grid ? m_grid->getCol() : 0; }
    QString Cell(int col, int row) const override
    {
        const char* text = m_grid ? m_grid->getString(col, row) : nullptr;
        return text ? QString::fromUtf8(text) : QString();
    }

private:
    const CStdStringArray* m_grid;
};

// The model a per-model file belongs to: its name without ".kxdb", after the first "_".
QString ModelOfFile(const QString& fileName)
{
    // The extension ".kxdb" has five characters: "EN_VQ150.kxdb" becomes "EN_VQ150" and then
    // "VQ150". Only the first "_" separates, so "EN_A_B.kxdb" gives "A_B". The max keeps the
    // length from going below zero, for which QString::left would return the whole name.
    const QString title = fileName.left(std::max<int>(0, fileName.size() - 5));
    const int us = title.indexOf(QLatin1Char('_'));
    return us < 0 ? QString() : title.mid(us + 1);
}

} // namespace

// The user pointer is the one given to setCallBack, so the object behind it has to exist for as
// long as the loader can send events.
void LoadDataCallBack(void* user, int message, int a, int b)
{
    if (user)
        static_cast<CReadExcelConfigure*>(user)->OnLoadDataEvent(message, a, b);
}

CReadExcelConfigure* GetReadExcelConfigure()
{
    std::lock_guard<std::mutex> guard(g_loaderLock);
    // Made without texts, windows or a list of its own: messages show as their keys, failures open
    // no window, and the rows go to GetMachineConfigList().
    if (!g_instance)
        g_instance = new CReadExcelConfigure(nullptr, nullptr);
    return g_instance;
}

void ReleaseReadExcelConfigure()
{
    std::lock_guard<std::mutex> guard(g_loaderLock);
    delete g_instance;
    g_instance = nullptr;
}

CReadExcelConfigure::CReadExcelConfigure(const IModelTexts* texts, IModelLoadUi* ui, CMachineConfigList* configList)
    : m_texts(texts), m_ui(ui), m_configList(configList)
{}

// The loader's threads call back into this object, so they are told to end here, while the members
// that OnLoadDataEvent uses still exist.
CReadExcelConfigure::~CReadExcelConfigure() { m_loader.exitThread(); }

CMachineConfigList& CReadExcelConfigure::List() const { return m_configList ? *m_configList : *GetMachineConfigList(); }

QString CReadExcelConfigure::Text(const QString& key) const
{
    // The loader's keys may carry a leading blank; a key without text shows as itself.
    const QString k = key.trimmed();
    const QString text = TextsOrKeys().LoadIniString(k);
    // The fallback returns the key as it was passed, leading blank included. Thus a message for
    // which the source has no text passes through unchanged.
    return text.isEmpty() ? key : text;
}

template <class Pred>
void CReadExcelConfigure::WaitFor(Pred pred)
{
    // The predicate runs with m_stateLock held and must not take that lock itself. A change
    // notified by OnLoadDataEvent wakes the wait at once; anything else, such as the loader's file
    // count, is noticed at the next look. There is no time limit, so call this only for a
    // condition that is sure to come.
    std::unique_lock<std::mutex> lk(m_stateLock);
    while (!pred())
        m_stateChanged.wait_for(lk, kPollPeriod);
}

// ---------------------------------------------------------------- model list

int CReadExcelConfigure::LoadMachineList(const QString& programDir, const QString& /*languageCode*/)
{
    // Cleared before startWork, because the callback may set it as soon as the loader runs.
    // Clearing it afterwards could wipe out the end of the load and leave WaitFor waiting for
    // good.
    m_loadDone = false;
    const QString path = QDir(programDir).filePath(QStringLiteral("Database/") + QLatin1String(kModelListFile));
    m_loader.CreateLoadDataThread();
    bool started = m_loader.addLoadFilePath(ToStd(path));
    m_loader.setCallBack(LoadDataCallBack, this);
    started = started && m_loader.startWork();
    if (started)
        WaitFor([this] { return m_loadDone.load(); });

    // Index 0, since this load adds a single file. The result covers the contents as well as the
    // reading, because ParseMachineListTable records its faults there too.
    const tagLoadResult result = m_loader.getResult(0);
    if (started && result.bSuccess) {
        // The clear may end after the call has returned, so the file count has to reach 0 before
        // the loader's thread is told to end.
        m_loader.clearAllDataBuffer();
        WaitFor([this] { return m_loader.getFileCount() == 0; });
        m_loader.exitThread();
        return 0;
    }
    // After a start the file's result holds the reason, already passed through Text by
    // ParseLoadedFile. Without a start there is only the loader's last error, which is a key and
    // still needs its text.
    const QString message = started ? FromStd(result.szMessage) : Text(FromStd(m_loader.getLastError()));
    if (m_ui)
        m_ui->ShowMessage(QLatin1Char('"') + QLatin1String(kModelListFile) + QLatin1Char('"') + message);
    m_loader.clearAllDataBuffer();
    m_loader.exitThread();
    return -1;
}

// Reads the rows straight into List(). A missing table and a faulty row both return -1 and are
// recorded as the file's load result, from which LoadMachineList takes its message.
int CReadExcelConfigure::ParseMachineListTable(int index)
{
    // Fetched by name: the file's last loaded table need not be the model list. The loader hands
    // out an empty grid for a table the file lacks, so the file's own table list tells a missing
    // table, which says more than an empty model list would.
    QStringList names;
    const QString table = QString::fromLatin1(kModelListTable);
    const CStdStringArray* buffer = m_loader.getTableDataBuffer(index, kModelListTable);
    if (!buffer || !ListDatabaseTables(FilePath(index), &names) || !names.contains(table)) {
        ReportMissingTable(index, table);
        return -1;
    }
    CLoaderGrid grid(buffer);
    tagReadFault fault;
    if (TableRows::ReadMachineListTable(grid, List(), &fault) != 0) {
        Report(index, fault);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- scan

tagModelMatch CReadExcelConfigure::MatchDatabaseFile(const QString& path, const QString& languageCode) const
{
    // The path needs forward slashes, as QDir gives them; a bare file name matches nothing.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    QString title = path.mid(slash + 1);
    if (title.size() <= 4)
        return {};
    // The length test above leaves at least five characters, enough to take off ".kxdb".
    title.chop(5);
    // For language "EN" the file "EN_VQ150.kxdb" passes and leads to the model "VQ150", which must
    // then equal a row of the model list, case included. A language code that is not two
    // characters long matches no file.
    if (title.left(2) != languageCode || languageCode.size() != 2)
        return {};
    const int us = title.indexOf(QLatin1Char('_'));
    if (us < 0)
        return {};
    const QString model = title.mid(us + 1);
    for (int i = 0; i < CMachineConfigList::kMaxRows; ++i) {
        const tagMachineListItem* row = List().GetRow(i);
        if (row && row->machineName == model)
            return {1, model};
    }
    return {};
}

// The result tells only whether the file could be opened. SQLite reads the contents later, so a
// file that is no database can open and then fail in the query, which gives true with an empty
// list; callers must look at the names as well.
bool CReadExcelConfigure::ListDatabaseTables(const QString& path, QStringList* names)
{
    names->clear();
    sqlite3* db = nullptr;
    // Read-only: listing must never create or change a file.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    char** table = nullptr;
    int rows = 0, cols = 0;
    if (sqlite3_get_table(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", &table, &rows, &cols,
                          nullptr) == SQLITE_OK) {
        // Row 0 of the result holds the column names and is not counted in rows, so the data runs
        // from 1 to rows inclusive. With the single column used here, the first table name is at
        // table[1 * 1 + 0].
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (const char* v = table[r * cols + c])
                    names->append(QString::fromUtf8(v));
    }
    // Also reached after a failed query, when table is null, which sqlite3_free_table accepts.
    sqlite3_free_table(table);
    sqlite3_close(db);
    return true;
}

// Needs the rows of LoadMachineList in List(); without them no file name matches and nothing is
// recorded.
void CReadExcelConfigure::ScanDatabases(const QString& programDir, const QString& languageCode)
{
    for (int i = 0; i < CMachineConfigList::kMaxRows; ++i) {
        const tagMachineListItem* row = List().GetRow(i);
        if (!row)
            break;
        // The index operator alone creates the entry, so a listed model without files is present
        // with an empty file list.
        m_modelFiles[row->machineName];
    }
    const QDir dir(QDir(programDir).filePath(QStringLiteral("Database")));
    // Sorting by name fixes the order of a model's files, which is also the order in which
    // LoadMachineFiles hands them to the loader and lists their failures.
    const QStringList files = dir.entryList({QStringLiteral("*.kxdb")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        const tagModelMatch match = MatchDatabaseFile(path, languageCode);
        if (!match.found)
            continue;
        // Recorded before the tables are looked at, so a bad file stays among the model's files
        // and LoadMachineFiles still tries it and reports on it.
        m_modelFiles[match.name].append(path);
        QStringList names;
        // Five tables are the least that pass, which fits the four of kRequiredTables plus one
        // FUNCODE table. Only the number counts here; which tables are missing is found in
        // ParseLoadedFile.
        if (ListDatabaseTables(path, &names) && names.size() > 4) {
            m_tableNames[match.name].append(names);
            m_fileTables[path] = names;
        } else {
            m_badFiles.append(path);
        }
    }
    ShowLoadErrors();
}

void CReadExcelConfigure::ShowLoadErrors()
{
    if (m_badFiles.isEmpty() || !m_ui)
        return;
    auto dlg = m_ui->CreateLoadResult();
    const std::string text = ToStd(Text(QString::fromLatin1(ModelKeys::kBadFileAtScan)));
    for (const QString& path : m_badFiles)
        dlg->AddResult(CKXLoadData::_loadDbFileErrorInfo(ToStd(path), text));
    // Declining ends the loader's thread but leaves the recorded files and tables as they are.
    if (!dlg->DoModal())
        m_loader.exitThread();
}

QStringList CReadExcelConfigure::GetModelFiles(const QString& model) const
{
    auto it = m_modelFiles.find(model);
    return it == m_modelFiles.end() ? QStringList() : it->second;
}

QStringList CReadExcelConfigure::GetTableSuffixes(const QString& model) const
{
    QStringList out;
    auto it = m_tableNames.find(model);
    if (it == m_tableNames.end())
        return out;
    for (const QString& name : it->second) {
        const int us = name.indexOf(QLatin1Char('_'));
        // "FUNCODE_100" gives "100". "FUNCODE" and "FUNCODE_" have no suffix and are left out, as
        // are other tables such as "STATUS". The same table in two files of the model appears
        // twice.
        if (us > 0 && name.left(us) == QLatin1String("FUNCODE") && us + 1 < name.size())
            out.append(name.mid(us + 1));
    }
    return out;
}

// Being in the model list is not enough: the scan must have recorded tables. A model with nothing
// but bad files is not found here, although GetModelFiles returns their paths.
tagModelMatch CReadExcelConfigure::FindModel(const QString& model) const
{
    auto it = m_tableNames.find(model);
    if (it != m_tableNames.end() && !it->second.isEmpty())
        return {1, model};
    return {};
}

// Three outcomes matter to ParseLoadedFile: "FUNCODE_100" gives "100", "FUNCODE_" gives an empty
// version and is skipped there, and a plain "FUNCODE" gives a single blank, which counts as a
// version. Tables of other kinds also give the blank, but their version is not used.
QString CReadExcelConfigure::TableVersion(const QString& table)
{
    const int us = table.indexOf(QLatin1Char('_'));
    if (us >= 0 && table.left(us) == QLatin1String("FUNCODE"))
        return table.mid(us + 1);
    return QStringLiteral(" ");
}

// ---------------------------------------------------------------- loading a model

int CReadExcelConfigure::LoadMachineFiles(const QString& model)
{
    const QStringList files = GetModelFiles(model);
    if (files.isEmpty())
        return -1;

    m_loader.CreateLoadDataThread();
    // Both are reset before startWork, since events can arrive from then on and a late reset would
    // undo what they recorded.
    m_loadDone = false;
    m_pendingFiles = 0;
    m_loader.setCallBack(LoadDataCallBack, this);
    // A file the loader refuses (a path too long for it, more files than it takes at once) is
    // reported with the loader's reason, as a file that cannot be opened; the others still load.
    // Results in the order of the model's files: a refused file's own, or the loader's index.
    struct FileResult {
        int index = -1;
        tagLoadResult refused;
    };
    std::vector<FileResult> order;
    for (const QString& path : files) {
        FileResult r;
        // An accepted file is the last in the loader, so its index is the count minus one. With
        // three files of which the second is refused, the indexes are 0, -1 and 1.
        if (m_loader.addLoadFilePath(ToStd(path)))
            r.index = m_loader.getFileCount() - 1;
        else
            r.refused = tagLoadResult{ToStd(path), ToStd(Text(FromStd(m_loader.getLastError()))), false};
        order.push_back(std::move(r));
    }

    // The parameter models that exist already; whatever else exists afterwards this load made.
    std::vector<std::pair<QString, QString>> before = List().GetConfigKeys();

    std::unique_ptr<IDlgMyProgress> progress = m_ui ? m_ui->CreateProgress() : nullptr;
    {
        std::lock_guard<std::mutex> guard(m_progressLock);
        // Only a borrowed pointer for the loader's threads. It is set, used and taken back under
        // m_progressLock, so that no event can reach the dialog once it is destroyed below.
        m_progress = progress.get();
        m_progressPos = 0;
    }
    const bool listed = m_loader.getFileCount() > 0;
    const bool started = listed && m_loader.startWork();
    // A load that could not start leaves its files with the loader's reason.
    const QString notStarted = listed && !started ? Text(FromStd(m_loader.getLastError())) : QString();
    if (started) {
        if (progress)
            progress->DoModal();
        // Needed even after the dialog has closed: PostDone is sent before m_loadDone is set, and
        // a file may still be in parsing. Only when both conditions hold are the results and the
        // list complete.
        WaitFor([this] { return m_loadDone.load() && m_pendingFiles.load() == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(m_progressLock);
        // Must come before progress.reset(): an event that holds the lock finishes with the dialog
        // first, and later ones find null.
        m_progress = nullptr;
    }
    progress.reset();

    // Gathered before the clear, which resets the file count.
    std::unique_ptr<IDlgLoadResult> dlg = m_ui ? m_ui->CreateLoadResult() : nullptr;
    int failed = 0;
    for (const FileResult& f : order) {
        tagLoadResult r = f.index >= 0 ? m_loader.getResult(f.index) : f.refused;
        if (f.index >= 0 && !started)
            r.szMessage = ToStd(notStarted);
        if (!r.bSuccess) {
            ++failed;
            if (dlg)
                dlg->AddResult(r);
        }
    }
    m_loader.clearAllDataBuffer();

    // A load that could not start loaded nothing: its faults are shown, and it fails.
    const bool accepted = (failed == 0 || !dlg || dlg->DoModal()) && (started || !listed);
    // With one of three files failed, the load is accepted if the user goes on, or if there is no
    // dialog to ask; the files that did load are then kept.
    if (accepted) {
        List().RemoveUnloaded();
        WaitFor([this] { return m_loader.getFileCount() == 0; });
        m_loader.exitThread();
        return 0;
    }
    m_loader.exitThread();
    // A declined load leaves nothing half-filled behind: its models go, so that the model stays
    // unknown and can be loaded again.
    std::vector<const CFunCodeData*> created;
    // Only what this load created is taken back. If (A, 1) existed before and (A, 1) and (A, 2)
    // exist now, only (A, 2) is removed. The entries are collected first and removed in one call.
    for (const auto& key : List().GetConfigKeys())
        if (std::find(before.begin(), before.end(), key) == before.end())
            created.push_back(List().Find(key.first, key.second));
    List().Remove(created);
    return -1;
}

// Runs on the loader's threads. m_progressLock is released before m_dispatchLock or m_stateLock is
// taken, so these locks are not nested; keep it so when adding a case, or the order of locking
// becomes a concern.
void CReadExcelConfigure::OnLoadDataEvent(int message, int a, int b)
{
    switch (message) {
    case LOAD_MSG_START: {
        std::lock_guard<std::mutex> guard(m_progressLock);
        if (m_progress)
            m_progress->SetProgressRange(b);
        // Counts the files the loader accepted; a refused one sends no event and would keep the
        // count from reaching zero.
        m_pendingFiles = m_loader.getFileCount();
        break;
    }
    case LOAD_MSG_FILE_DONE: {
        std::lock_guard<std::mutex> guard(m_progressLock);
        // b is a step, not a position: steps of 100 and 50 show as 100 and 150. The sum is capped
        // at INT32_MAX because the dialog takes an int.
        m_progressPos += b;
        if (m_progress)
            m_progress->SetProgressPos(static_cast<int>(std::min<long long>(m_progressPos, INT32_MAX)));
    }
        // A negative index only moves the progress on. Parsing is done without m_progressLock, so
        // a long table does not hold up the progress of other files.
        if (a >= 0) {
            ParseLoadedFile(a);
            std::lock_guard<std::mutex> guard(m_stateLock);
            // Counted down only after parsing, so zero means that the rows and faults of all files
            // are in place. Doing it under m_stateLock keeps a waiter from missing the notice
            // between its test and its wait.
            --m_pendingFiles;
            m_stateChanged.notify_all();
        }
        break;
    case LOAD_MSG_ALL_DONE: {
        {
            std::lock_guard<std::mutex> guard(m_progressLock);
            if (m_progress)
                m_progress->PostDone();
        }
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_loadDone = true;
        m_stateChanged.notify_all();
        break;
    }
    default: break;
    }
}

QString CReadExcelConfigure::FilePath(int index) { return FromStd(m_loader.getResult(index).szPath); }

void CReadExcelConfigure::SetLoadResult(const QString& path, bool success, const QString& text)
{
    m_loader.setResultBuffer(ToStd(path), success, ToStd(text));
}

void CReadExcelConfigure::Report(int index, const tagReadFault& fault)
{
    SetLoadResult(FilePath(index), false, TableRows::FormatFault(fault, TextsOrKeys()));
}

const IModelTexts& CReadExcelConfigure::TextsOrKeys() const
{
    // Without a language handler every text shows as its key.
    static const class KeysOnly : public IModelTexts {
    public:
        // An empty text is what makes Text() fall back to the key.
        QString LoadIniString(const QString&) const override { return QString(); }
    } keysOnly;
    return m_texts ? *m_texts : keysOnly;
}

// For the table ALARM and no text source the message reads "IDS_CReadExcelConfigure_str1 (ALARM)".
void CReadExcelConfigure::ReportMissingTable(int index, const QString& table)
{
    SetLoadResult(FilePath(index), false,
                  Text(QString::fromLatin1(ModelKeys::kMissingTable)) + QStringLiteral(" (") + table +
                      QLatin1Char(')'));
}

void CReadExcelConfigure::ParseLoadedFile(int index)
{
    // One file is parsed at a time, because parsing fills the shared list and the test of
    // data->loaded below must not run for two files of a model at once.
    std::lock_guard<std::mutex> dispatch(m_dispatchLock);
    const tagLoadResult result = m_loader.getResult(index);
    const QString path = FromStd(result.szPath);
    // Replaces the loader's key by its text before anything is parsed, so that a fault found later
    // is written after it and not overwritten by it.
    SetLoadResult(path, result.bSuccess, Text(FromStd(result.szMessage)));

    const QString fileName = QFileInfo(path).fileName();
    if (fileName == QLatin1String(kModelListFile)) {
        // A file that did not load keeps the loader's reason.
        if (result.bSuccess)
            ParseMachineListTable(index);
        return;
    }
    const QString model = ModelOfFile(fileName);
    if (!result.bSuccess)
        return;

    // This file's own tables: never those of another file of the same model.
    QStringList names;
    // The scan's table list is found only under the very same path; the model list's path or a
    // file not scanned has no entry, and its tables are read from the database.
    auto own = m_fileTables.find(path);
    if (own != m_fileTables.end())
        names = own->second;
    else
        ListDatabaseTables(path, &names);
    std::map<QString, QString> tables;
    for (const QString& name : names)
        tables[name] = TableVersion(name);

    std::shared_ptr<tagSignalTable> com, eth;
    std::shared_ptr<tagSDSignalTable> sd;
    std::shared_ptr<tagAlarmTable> alarm;
    std::shared_ptr<tagStatusTable> status;
    // First pass: the tables that all versions in the file share, which must exist before the
    // second pass hands them out. The map runs in name order, so of two tables matching the same
    // kind the later name wins. A table with a fault still leaves its pointer set; it is reported
    // as faulty, not as missing.
    for (const auto& [name, version] : tables) {
        if (name.contains(QLatin1String("COMSIGNAL"))) {
            com = std::make_shared<tagSignalTable>();
            ParseSignalTable(index, name, com.get());
        } else if (name.contains(QLatin1String("ETHSIGNAL"))) {
            eth = std::make_shared<tagSignalTable>();
            ParseSignalTable(index, name, eth.get());
        } else if (name.contains(QLatin1String("SDSIGNAL"))) {
            sd = std::make_shared<tagSDSignalTable>();
            ParseSDSignalTable(index, name, sd.get());
        } else if (name.contains(QLatin1String("ALARM"))) {
            alarm = std::make_shared<tagAlarmTable>();
            ParseAlarmTable(index, name, alarm.get());
        } else if (name.contains(QLatin1String("STATUS"))) {
            status = std::make_shared<tagStatusTable>();
            ParseStatusTable(index, name, status.get());
        }
    }

    bool anyFunCode = false;
    for (const auto& [name, version] : tables) {
        if (!name.contains(QLatin1String("FUNCODE")) || version.isEmpty())
            continue;
        anyFunCode = true;
        CFunCodeData* data = List().GetOrCreate(model, version);
        // A version another file of this model has already filled is not read a second time,
        // which would append its rows to the first file's.
        if (!data || data->loaded)
            continue;
        // The entry counts as loaded even if the table had a fault. The fault is in the file's
        // result, and the user's answer in LoadMachineFiles decides whether the entry stays.
        ParseFunCodeTable(index, name, data);
        // Shared, not copied: all versions filled from this file point to the same tables, so a
        // change through one shows in the others. A file without an SDSIGNAL table leaves that
        // pointer null.
        data->comSignals = com;
        data->ethSignals = eth;
        data->sdSignals = sd;
        data->alarmTable = alarm;
        data->statusTable = status;
        data->loaded = true;
    }

    // An extension card file may lack any of these tables without being reported.
    if (!TableRows::IsExtensionCardFile(path)) {
        if (!anyFunCode)
            ReportMissingTable(index, QStringLiteral("FUNCODE"));
        // The order must match kRequiredTables, since the index k picks both the pointer and the
        // name to report. As shared_ptr<void> the four different types fit into one array.
        const std::shared_ptr<void> blocks[] = {status, alarm, com, eth};
        for (size_t k = 0; k < std::size(kRequiredTables); ++k)
            if (!blocks[k])
                ReportMissingTable(index, QString::fromLatin1(kRequiredTables[k]));
    }
}

// ---------------------------------------------------------------- readers over the loader's grids

int CReadExcelConfigure::ParseFunCodeTable(int index, const QString& table, CFunCodeData* data)
{
    if (!data)
        return -1;
    // Success without any rows: the FUNCODE table of an extension card file is not read here.
    if (TableRows::IsExtensionCardFile(FilePath(index)))
        return 0;
    const CStdStringArray* buffer = m_loader.getTableDataBuffer(index, ToStd(table));
    if (!buffer) {
        ReportMissingTable(index, table);
        return -1;
    }
    CLoaderGrid grid(buffer);
    tagReadFault fault;
    if (TableRows::ReadFunCodeTable(grid, *data, TextsOrKeys(), &fault) != 0) {
        Report(index, fault);
        return -1;
    }
    return 0;
}

// Writes out one reader member per table kind; they differ only in the target type and the
// TableRows function. Each returns 0 on success and -1 on a null target, a missing buffer or a
// fault, and records the last two as the file's result.
#define KIVORA_TABLE_READER(Member, Type, Reader)                                                                      \
    int CReadExcelConfigure::Member(int index, const QString& table, Type* target)                                     \
    {                                                                                                                  \
        if (!target)                                                                                                   \
            return -1;                                                                                                 \
        const CStdStringArray* buffer = m_loader.getTableDataBuffer(index, ToStd(table));                              \
        if (!buffer) {                                                                                                 \
            ReportMissingTable(index, table);                                                                          \
            return -1;                                                                                                 \
        }                                                                                                              \
        CLoaderGrid grid(buffer);                                                                                      \
        tagReadFault fault;                                                                                            \
        if (TableRows::Reader(grid, *target, &fault) != 0) {                                                           \
            Report(index, fault);                                                                                      \
            return -1;                                                                                                 \
        }                                                                                                              \
        return 0;                                                                                                      \
    }

// ParseSignalTable serves both the COMSIGNAL and the ETHSIGNAL tables; the table name passed in
// makes the difference.
KIVORA_TABLE_READER(ParseStatusTable, tagStatusTable, ReadStatusTable)
KIVORA_TABLE_READER(ParseAlarmTable, tagAlarmTable, ReadAlarmTable)
KIVORA_TABLE_READER(ParseSignalTable, tagSignalTable, ReadSignalTable)
KIVORA_TABLE_READER(ParseSDSignalTable, tagSDSignalTable, ReadSDSignalTable)
#undef KIVORA_TABLE_READER
