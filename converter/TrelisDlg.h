// The converter's main dialog: direction, input and output, one progress bar per engine slot.
// It owns the conversion engine of the current run; the engine's threads reach it only through
// posted events.
#pragma once

#include "ConvertManage.h"
#include "ResultDlg.h"
#include "SettingStore.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace trelis {

// Modal message boxes with one OK button, captioned with the program's name.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
};

// The file and folder choosers; an empty answer is Cancel.
class IPathPicker {
public:
    virtual ~IPathPicker() = default;
    virtual QString PickFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual QString PickFile(QWidget* parent, const QString& filter) = 0;
};

class CMessageBoxSink final : public IMessageSink {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
};

class CFileDialogPicker final : public IPathPicker {
public:
    QString PickFolder(QWidget* parent, const QString& title, const QString& start) override;
    QString PickFile(QWidget* parent, const QString& filter) override;
};

// Shown at the end of a batch with the batch's results and its milliseconds.
using ResultViewer = std::function<void(QWidget* parent, const std::vector<tagLoadResult>& results, int elapsed)>;
using EngineFactory = std::function<std::unique_ptr<CConvertManage>()>;

struct TrelisDlgServices {
    ISettingStore* settings = nullptr;
    IMessageSink* messages = nullptr;
    IPathPicker* picker = nullptr;
    EngineFactory makeEngine;                    // default: an engine on the real workbook layer
    ResultViewer showResults = ShowResultDialog; // empty: the batch's end only resets the bars
                                                 // and stores the paths
};

constexpr int CONVERT_FILE_LIMIT = 10; // workbooks of one run

class CTrelisDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTrelisDlg(TrelisDlgServices services, QWidget* parent = nullptr);
    ~CTrelisDlg() override;

    void OnBnClickedStart();
    void OnBnClickedFile();
    void OnBnClickedExcelFolder();
    void OnBnClickedSaveFolder();
    void OnBnClickedExcelToSql();
    void OnBnClickedSqlToExcel();
    void OnConvertProgressRange(std::uintptr_t wParam, std::intptr_t lParam);
    void OnConvertProgressPos(std::uintptr_t wParam, std::intptr_t lParam);
    void OnConvertDone(std::intptr_t lParam);
    void ShowAbout();

    // Stops and destroys the engine of the current run: each worker finishes its current file,
    // queued files are dropped.
    void StopEngine();

    CConvertManage* Engine() const { return pConvert.get(); }
    // The direction, as its radio buttons show it.
    bool ExcelToSql() const;
    bool SqlToExcel() const;
    QProgressBar* Progress(int i) const { return progress[i]; }
    QLineEdit* ExcelPathEdit() const { return editExcelPath; }
    QLineEdit* DataPathEdit() const { return editDataPath; }

    // Files of folder whose names end exactly in ext, in name order.
    static QStringList FindFiles(const QString& folder, const QString& ext);

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Notifier;
    void Message(const QString& text);
    void StartEngine(const QStringList& files, const QString& saveFolder);
    bool InputFiles(const QString& ext, int limit, QStringList& files);
    bool SaveFolderValid(const QString& folder) const;
    void StartExcelToSql();
    void StartSqlToExcel();

    TrelisDlgServices services;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<CConvertManage> pConvert;
    std::uint64_t engineSerial = 0; // tells the current engine's messages from a replaced one's

    std::array<QProgressBar*, CONVERT_SLOT_COUNT> progress{};
    QLineEdit* editExcelPath = nullptr;
    QLineEdit* editDataPath = nullptr;
    QRadioButton* radioExcelToSql = nullptr;
    QRadioButton* radioSqlToExcel = nullptr;
    QGroupBox* groupProgress = nullptr;
};

// The about box.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The program's icon, drawn here.
QIcon TrelisIcon();

} // namespace trelis
