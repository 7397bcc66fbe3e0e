// The marked parameters of the current drive with their live values: tab 1 of the statistics pane.
// The user marks a parameter with a tick in the parameter editor or on a group page; the mark is
// kept as a record in the drive's "mark.kxdb", and the drive reads the run that holds the
// parameter every 1500 ms for as long as it is marked. Row k of the list shows mark record k:
// every operation relies on that pairing, so a row is added only together with its record and
// removed only together with it.
//
// Values are edited in place through the parameter write path (decimal values in an edit box
// that accepts only what the parameter can hold, option lists in a drop-down list); hexadecimal
// values open the bit and hexadecimal dialog, the password parameter the drive password dialog.
//
// There is one list at a time; GetFormViewSelectPara gives it to the editor and the pages, and the
// shell relays the current drive and its value changes to it.
//
// Threads: the user interface thread only. The drive's tables are read through the drive's own
// operations; its mark list is read and changed under the drive's lock, and the lock is let go
// before the drive is asked to start or end a watch (that reaches its link).
#pragma once

#include "CmdUi.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ShellViews.h"
#include "TreeListCtrl.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CMachine;
class QMenu;
struct tagFunCodeParam;

// Commands of the list's context menu.
inline constexpr int ID_SELECT_CLEAR_MARKS = 32851;
inline constexpr int ID_SELECT_HELP = 32898;

class CFormViewSelectPara : public QWidget, public IMarkedParaView, public ISelectParaView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 328;
    static constexpr int kColumns = 8;
    static constexpr int kValueColumn = 3;
    static constexpr int kCodeColumn = 1;

    explicit CFormViewSelectPara(QWidget* parent = nullptr);
    ~CFormViewSelectPara() override;

    // Makes the list, its pictures and columns (once).
    void OnInitialUpdate();

    // ISelectParaView: what the main frame calls.
    void SetMachine(CMachine* machine) override;
    void UpdateValues(int code) override;
    void RefreshAll() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;
    QWidget* HelpWidget() override { return this; }
    void OnHelp() override;

    // IMarkedParaView: what the editor and the group pages call.
    void AddMarked(int group, int index) override;
    void RemoveMarked(int group, int index) override;
    void MarkWritten(int group, int index) override;
    void ClearWritten(int group, int index) override;
    CMachine* GetMachine() const override { return pMachine; }

    int GetHelpTopic();
    void OnCommand(int id);
    void OnUpdateCommand(CCmdUI* ui);
    void OnClearMarks();

    // --- for the program's tests ---
    CTreeListCtrl* GetTree() const { return treeList; }
    int RowCount() const { return static_cast<int>(listRows.size()); }
    HTREEITEM RowAt(int k) const { return k >= 0 && k < RowCount() ? listRows[k] : 0; }
    // The row of Pgg.ii, 0 when it is not marked.
    HTREEITEM RowOf(int group, int index) const;
    bool IsKeyFilterOn() const { return bKeyFilter; }
    const QStringList& OptionTextsOfClick() const { return pOptionText; }
    QMenu* ContextMenu() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnListClick(NMTREEVIEWW& nm);
    void OnListDblClk(NMTREEVIEWW& nm);
    void OnListRClick(NMTREEVIEWW& nm);
    void OnListSelChanged(NMTREEVIEWW& nm);
    LRESULT OnListEndEdit(NMTREEVIEWW& nm);

    // Appends the row of Pgg.ii, keeps its record and starts the drive's watch; with refresh the
    // whole list is refreshed afterwards. False when nothing was added.
    bool AddRow(int group, int index, bool watch);
    // Removes row k, its record and the drive's watch of it.
    void RemoveRow(int k);
    // Unmarks the parameter of row k everywhere: the list, the record, the editor and its page.
    void UnmarkRow(int k);
    // The mark code (group << 16 | index) of record k; -1 without one.
    int MarkCode(int k) const;
    int MarkCount() const;
    // The position of the row under a point of the list (-1: none), and whether the point is on
    // the row's check box.
    int RowUnder(const POINT& pt, bool* onCheckBox) const;
    const tagFunCodeParam* ParamOf(int group, int index) const;
    QString ValueTextOf(int group, int index) const;
    void ShowRow(int k);
    void ShowCode(int k, int group, int index);
    void ArmKeyFilter();

    CTreeListCtrl* treeList = nullptr;
    QString strOldValue;
    QString strCodeText;
    QString strNewValue;
    int nGroup = 0;
    int nIndex = 0;
    CMachine* pMachine = nullptr;
    std::vector<HTREEITEM> listRows;
    // The mark code of each row (the code of record k), so that a value change finds its rows
    // without reading the mark list.
    std::vector<int> rowCodes_;
    QStringList pOptionText;
    bool bKeyFilter = false;
    HTREEITEM hEditItem = 0;
    int nEditColumn = -1;
    QMenu* menu_ = nullptr;
    bool sizedWhenShown_ = false;
};

// The marked list while it exists (null otherwise).
CFormViewSelectPara* GetFormViewSelectParaView();
