// The drive-type databases under the program folder's Database/: the model list at start-up, the
// scan for the per-language, per-model files, and the loading of one model's files into its
// parameter models, on the threads of the embedded database loader.
#pragma once

#include "FunCodeData.h"
#include "KXLoadData.h"
#include "MachineConfigList.h"
#include "ModelLoadUi.h"
#include "ModelTexts.h"
#include "TableReaders.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

struct tagModelMatch {
    int32_t found = 0;
    QString name;
};

class CReadExcelConfigure {
public:
    // texts, ui: the language handler and the windows; both must outlive this object.
    // configList: the model list to fill (the program's singleton when null).
    CReadExcelConfigure(const IModelTexts* texts, IModelLoadUi* ui, CMachineConfigList* configList = nullptr);
    ~CReadExcelConfigure();
    CReadExcelConfigure(const CReadExcelConfigure&) = delete;
    CReadExcelConfigure& operator=(const CReadExcelConfigure&) = delete;

    void SetTexts(const IModelTexts* texts) { m_texts = texts; }
    void SetUi(IModelLoadUi* ui) { m_ui = ui; }

    // 0 when the model list was loaded; -1 after showing why not (start-up then ends).
    int LoadMachineList(const QString& programDir, const QString& languageCode);
    void ScanDatabases(const QString& programDir, const QString& languageCode);
    // 0 when the model's files were loaded (or their faults accepted); -1 when the model has no
    // file, or the user declined the reported faults (the models this load created are removed).
    // A file the loader refuses (path too long, too many files) is reported with its reason
    // among the faults, and the other files are loaded.
    int LoadMachineFiles(const QString& model);
    // The function-code versions offered for a model; "FUNCODE" without a suffix is not offered.
    QStringList GetTableSuffixes(const QString& model) const;
    tagModelMatch FindModel(const QString& model) const;

    tagModelMatch MatchDatabaseFile(const QString& path, const QString& languageCode) const;
    // The table names of a database file, by name; false when it does not open as a database.
    static bool ListDatabaseTables(const QString& path, QStringList* names);
    // The function-code version of a table name: the suffix of "FUNCODE_<v>", a blank for any
    // other name (including "FUNCODE" alone), empty for "FUNCODE_".
    static QString TableVersion(const QString& table);

    // The readers' helpers (see TableRows).
    static int ParseCodeText(const QString& text) { return TableRows::ParseCodeText(text); }
    static int ParseOptionNumber(const QString& text) { return TableRows::ParseOptionNumber(text); }
    static bool IsExtensionCardFile(const QString& path) { return TableRows::IsExtensionCardFile(path); }

    const QStringList& GetBadFiles() const { return m_badFiles; }
    QStringList GetModelFiles(const QString& model) const;

    // Readers over the loader's grids of file `index`; failures are stored as that file's result.
    int ParseFunCodeTable(int index, const QString& table, CFunCodeData* data);
    int ParseStatusTable(int index, const QString& table, tagStatusTable* target);
    int ParseAlarmTable(int index, const QString& table, tagAlarmTable* target);
    int ParseSignalTable(int index, const QString& table, tagSignalTable* target);
    int ParseSDSignalTable(int index, const QString& table, tagSDSignalTable* target);
    int ParseMachineListTable(int index);

    void OnLoadDataEvent(int message, int a, int b);
    void ParseLoadedFile(int index);
    void SetLoadResult(const QString& path, bool success, const QString& text);

private:
    CMachineConfigList& List() const;
    QString Text(const QString& key) const;
    const IModelTexts& TextsOrKeys() const;
    QString FilePath(int index);
    void Report(int index, const tagReadFault& fault);
    void ReportMissingTable(int index, const QString& table);
    // Waits in 100 ms steps until the predicate holds.
    template <class Pred>
    void WaitFor(Pred pred);
    void ShowLoadErrors();

    const IModelTexts* m_texts;
    IModelLoadUi* m_ui;
    CMachineConfigList* m_configList;

    std::map<QString, QStringList> m_tableNames; // model -> table names of its files
    std::map<QString, QStringList> m_fileTables; // file path -> its own table names
    QStringList m_badFiles;
    std::map<QString, QStringList> m_modelFiles; // model -> its database files

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::atomic<int> m_pendingFiles{0};
    std::atomic<bool> m_loadDone{false};

    std::mutex m_dispatchLock; // one file is parsed at a time
    std::mutex m_progressLock; // guards m_progress and m_progressPos
    IDlgMyProgress* m_progress = nullptr;
    long long m_progressPos = 0;

    CKXLoadData m_loader;
};

// The loader callback: forwards to CReadExcelConfigure::OnLoadDataEvent.
void LoadDataCallBack(void* user, int message, int a, int b);

// The program's instance, created on first use without texts or windows: the shell hands it its
// language handler and dialogs (SetTexts, SetUi) at start-up and releases it at exit, before the
// model list.
CReadExcelConfigure* GetReadExcelConfigure();
void ReleaseReadExcelConfigure();
