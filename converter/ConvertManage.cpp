/*
 * Converts batches of .xls workbooks to .kxdb databases and back, on threads that share one mutex
 * and one condition variable. The manager moves a path from the queue into a free slot's entry in
 * strSlotFile; that slot's worker reads the file unlocked, saves it under csLock and appends a
 * result. A batch starts when a file is handed out while none is running, and ends when the queue
 * and the slots are empty, which posts WM_CONVERT_DONE with the elapsed milliseconds. Output takes
 * the input's base name with the other extension in the save folder, so that folder must be set
 * before files are queued.
 */
#include "ConvertManage.h"

#include <chrono>
#include <ctime>
#include <exception>

namespace trelis {

namespace {
// Longest sleep of an idle engine thread. Waits have no predicate, so each loop tests its state
// again after waking.
constexpr auto kPollPeriod = std::chrono::milliseconds(10);

// Runs one step of a file's conversion; an exception fails the file with failure (and the
// exception's text) instead of ending the worker thread.
template <class Step>
void Guarded(tagLoadResult& result, const char* failure, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        // The message is replaced, not extended: text the step had already stored is lost.
        result.bSuccess = false;
        result.strMessage = std::string(failure) + e.what();
    } catch (...) {
        result.bSuccess = false;
        result.strMessage = failure;
    }
}
} // namespace

int LocalMsSinceMidnight()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // 01:02:03.004 gives (3600 + 120 + 3) * 1000 + 4 = 3723004.
    return ((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000) + ms;
}

ConvertServices ConvertServices::Default()
{
    ConvertServices s;
    s.makeReader = [] { return CreateXlsReader(); };
    s.makeWriter = [] { return CreateXlsWriter(); };
    s.msSinceMidnight = [] { return LocalMsSinceMidnight(); };
    return s;
}

CConvertManage::CConvertManage(ConvertServices svc)
    : services(std::move(svc)), lstTableCell(CONVERT_SLOT_COUNT), tableSize(CONVERT_SLOT_COUNT)
{
    // Calling an empty std::function throws, so a caller may fill in only the services it wants to
    // replace.
    if (!services.makeReader)
        services.makeReader = [] { return CreateXlsReader(); };
    if (!services.makeWriter)
        services.makeWriter = [] { return CreateXlsWriter(); };
    if (!services.msSinceMidnight)
        services.msSinceMidnight = [] { return LocalMsSinceMidnight(); };

    // Threads start last, once the members they use are constructed and the services are complete.
    managerThread = std::thread([this] { ManagerLoop(); });
    for (int slot = 0; slot < CONVERT_SLOT_COUNT; ++slot)
        workerThreads[slot] = std::thread([this, slot] { WorkerLoop(slot); });
}

void CConvertManage::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(csLock);
        lstPending.clear();
        lstResult.clear();
        bExit = true;
    }
    cvWake.notify_all();
}

CConvertManage::~CConvertManage()
{
    RequestStop();
    // A worker that is converting finishes its current file before it sees the stop.
    managerThread.join();
    for (auto& t : workerThreads)
        t.join();
}

void CConvertManage::SetNotify(IConvertNotify* notify)
{
    std::lock_guard<std::mutex> lock(csLock);
    hNotifyWnd = notify;
}

void CConvertManage::SetSavePath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(csLock);
    strSavePath = folder;
}

void CConvertManage::AddFile(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(csLock);
        lstPending.push_back(path);
    }
    cvWake.notify_all();
}

void CConvertManage::AddFiles(const std::vector<std::string>& paths)
{
    {
        std::lock_guard<std::mutex> lock(csLock);
        lstPending.insert(lstPending.end(), paths.begin(), paths.end());
    }
    cvWake.notify_all();
}

void CConvertManage::ClearAll()
{
    // Files already handed to a slot are not recalled; they finish and still add their results.
    std::lock_guard<std::mutex> lock(csLock);
    lstPending.clear();
    lstResult.clear();
}

std::vector<tagLoadResult> CConvertManage::GetResults() const
{
    std::lock_guard<std::mutex> lock(csLock);
    std::vector<tagLoadResult> out;
    out.reserve(lstResult.size());
    // Records are copied under the lock, so the caller can read them while workers go on
    // appending.
    for (const auto& r : lstResult)
        out.push_back(*r);
    return out;
}

bool CConvertManage::IsConverting() const
{
    std::lock_guard<std::mutex> lock(csLock);
    return bConverting;
}

void CConvertManage::Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Called with csLock held (save step and batch end), so hNotifyWnd cannot change under us.
    if (hNotifyWnd)
        hNotifyWnd->PostConvertMessage(message, wParam, lParam);
}

void CConvertManage::ManagerLoop()
{
    std::unique_lock<std::mutex> lock(csLock);
    ++nRunThread;
    while (!bExit) {
        bool handed = false;
        for (int slot = 0; slot < CONVERT_SLOT_COUNT && !lstPending.empty(); ++slot) {
            // A non-empty path marks the slot as busy; only its worker clears it.
            if (!strSlotFile[slot].empty())
                continue;
            if (!bConverting) {
                // First file of a new batch: the previous batch's results go, the clock starts.
                lstResult.clear();
                bConverting = true;
                nStartTime = services.msSinceMidnight();
            }
            strSlotFile[slot] = std::move(lstPending.front());
            lstPending.pop_front();
            handed = true;
        }
        if (handed)
            cvWake.notify_all();
        // Waiting releases csLock, which lets callers queue files and workers save.
        cvWake.wait_for(lock, kPollPeriod);
    }
    --nRunThread;
}

bool CConvertManage::ConvertOne(tagLoadResult& result, int slot)
{
    // The match is case-sensitive and covers the whole ending: "a.XLS" and "a.xlsx" are both
    // refused.
    if (EndsWith(result.strPath, ".xls"))
        return ReadExcel(result.strPath, slot, &result.strMessage);
    if (EndsWith(result.strPath, ".kxdb"))
        return ReadDatabase(result.strPath, slot, &result.strMessage);
    result.strMessage = "文件格式不正确！";
    return false;
}

void CConvertManage::WorkerLoop(int slot)
{
    std::unique_lock<std::mutex> lock(csLock);
    ++nRunThread;
    while (!bExit) {
        if (strSlotFile[slot].empty()) {
            cvWake.wait_for(lock, kPollPeriod);
            continue;
        }
        auto result = std::make_unique<tagLoadResult>();
        // Copied, not moved: the slot must stay marked busy while the lock is released, or the
        // manager would give it another file.
        result->strPath = strSlotFile[slot];
        lock.unlock();

        // Reading runs unlocked, into this slot's buffers only. No failure of one file may end
        // the thread.
        Guarded(*result, "文件读取失败！", [&] { result->bSuccess = ConvertOne(*result, slot); });

        lock.lock();
        // The lock stays held through the save because pDb, pInsertStmt, bWritten and
        // strWriteError are shared by all slots.
        Guarded(*result, "保存数据文件失败！", [&] { SaveResult(result.get(), slot); });
        strSlotFile[slot].clear();
        lstResult.push_back(std::move(result));

        // Checked after this slot is freed and its result stored, so the last worker to finish
        // sees every slot free and ends the batch.
        bool allFree = lstPending.empty();
        for (const auto& f : strSlotFile)
            allFree = allFree && f.empty();
        if (allFree && bConverting) {
            bConverting = false;
            // Started at 86399500 and ended at 250, the difference is -86399250; adding a day
            // gives 750 ms.
            int elapsed = services.msSinceMidnight() - nStartTime;
            if (elapsed < 0)
                elapsed += MS_PER_DAY; // the batch ran across midnight
            Post(WM_CONVERT_DONE, 0, elapsed);
            nStartTime = 0;
        }
        cvWake.notify_all();
        cvWake.wait_for(lock, kPollPeriod);
    }
    --nRunThread;
}

void CConvertManage::SaveResult(tagLoadResult* result, int slot)
{
    // A failed read keeps the message it already has.
    if (!result->bSuccess)
        return;
    const std::string name = FileNameOf(result->strPath);
    std::string out = strSavePath + "/";
    // ConvertOne succeeds only for the two known endings, so a name that is not .xls ends in .kxdb
    // and loses five characters: "a.kxdb" becomes "a.xls".
    bool toDatabase = EndsWith(name, ".xls");
    if (toDatabase)
        out += name.substr(0, name.size() - 4) + ".kxdb";
    else
        out += name.substr(0, name.size() - 5) + ".xls";

    // Clears the error of an earlier file, perhaps from another slot, which would otherwise show
    // in this message.
    strWriteError.clear();
    if (toDatabase)
        WriteDatabase(slot, out);
    else
        WriteExcel(slot, out);

    if (bWritten) {
        result->bSuccess = true;
        result->strMessage = "保存文件成功！";
    } else {
        result->bSuccess = false;
        result->strMessage = "保存数据文件失败！" + strWriteError;
    }
}

std::string CConvertManage::FileNameOf(const std::string& path)
{
    // Both separators count on any platform; a path ending in one yields an empty name.
    const auto pos = path.find_last_of("\\/");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

bool CConvertManage::EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace trelis
