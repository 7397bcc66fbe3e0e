// The modified-parameter log: tab 1 of the parameter window. It lists the changes that this program
// wrote to the current drive, newest first, as the drive's "modify.kxdb" keeps them (at most 100,
// the oldest dropped first), and it owns the step that writes a value and logs it
// (WriteAndRecord), which every parameter view's write path ends with.
//
// A record: one text, the local time of the change; three numbers, group << 16 | index, the new
// raw value and the old raw value (their low 16 bits).
//
// There is one log view at a time; GetFormviewModifyPara gives it (null while none exists).
//
// Threads: the user interface thread only. The drive's converter file is used under the drive's
// lock.
#pragma once

#include "ShellViews.h"
#include "TreeListCtrl.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class CMachine;
class QMenu;
struct tagValueInfo;

inline constexpr int ID_VIEW_HELP = 32896;

class CFormviewModifyPara : public QWidget, public IModifyParaView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 325;
    static constexpr int kColumns = 9;
    static constexpr int kNewValueColumn = 3;
    static constexpr int kMaxRecords = 100;
    static constexpr COLORREF kNewValueBack = 0xC6F9FF;

    explicit CFormviewModifyPara(QWidget* parent = nullptr);
    ~CFormviewModifyPara() override;

    // Makes the list, its pictures, columns and settings (once).
    void OnInitialUpdate();

    // Another drive: the rows are rebuilt from its records, oldest first so that the newest ends
    // on top. The same drive again changes nothing; null empties the list.
    void SetMachine(CMachine* machine) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;
    CMachine* GetMachine() const { return pMachine; }

    // Writes the raw value to the drive's register of Pgg.ii and logs the change in that drive's
    // file, whichever drive this view shows; the view gains a row only when it shows that drive.
    // The texts are those the row shows. -1 without a drive (nothing written or logged), else 0.
    // queued (optional) tells whether the drive's link took the write; when it did not, the frame
    // hears of it as of a failed write, and the stored value and the record stay.
    static int WriteAndRecord(CMachine* drive, int group, int index, const QString& codeText, const QString& newText,
                              const QString& oldText, const QString& timeText, std::uint16_t newRaw,
                              std::uint16_t oldRaw, bool* queued = nullptr);

    // Puts one row on top of the list and focuses it; 0.
    int AddRow(const QString& codeText, const QString& newText, const QString& oldText, const QString& timeText);

    // IHelpView: the help key with the focus in the log.
    QWidget* HelpWidget() override { return this; }
    void OnHelp() override;
    int GetHelpTopic();

    CTreeListCtrl* GetTree() const { return treeList; }
    // The open context menu (null when none was opened).
    QMenu* ContextMenu() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnTreeRClick(NMTREEVIEWW& nm);
    // Drops rows from the bottom until the list holds at most kMaxRecords.
    void TrimRows();
    // The drive refused the write of a change: its record (when this write made one) and its row
    // go, and the parameter's cells are painted as not written.
    static void ForgetRefusedChange(CMachine* drive, const tagValueInfo& record, bool logged, const QString& codeText,
                                    const QString& newText, const QString& timeText);

    CTreeListCtrl* treeList = nullptr;
    CMachine* pMachine = nullptr;
    QMenu* menu_ = nullptr;
};

CFormviewModifyPara* GetFormviewModifyPara();
