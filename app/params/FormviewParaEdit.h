// The parameter editor: every parameter of one drive in a single tree. One row per parameter group
// the drive's parameter model holds (the drive's hidden group left out), and under it one row per
// parameter with its mark, code, name, value, limits, default and unit. The user marks parameters,
// re-reads a group or all of them, searches a code or name, edits values in place and opens the
// help of a group.
//
// The editor is tab 0 of the parameter window, which hands it the drive (LoadMachine, then
// RefreshDisplay) and relays the drive's value changes (UpdateValues). There is one editor at a
// time; GetFormviewParaEdit gives it.
//
// Threads: the user interface thread only. The drive's tables are read through the drive's own
// operations, which take its lock; the mark list of its folder is read under that lock.
#pragma once

#include "CmdUi.h"
#include "ParamViewKit.h"
#include "ProjectCommands.h"
#include "ShellViews.h"
#include "TreeListCtrl.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <set>
#include <unordered_map>

class CMachine;
class QMenu;

// Commands of the editor's context menu.
inline constexpr int ID_PARA_COLLAPSE_ALL = 32794;
inline constexpr int ID_PARA_EXPAND_ALL = 32796;
inline constexpr int ID_PARA_REFRESH_GROUP = 32818;
inline constexpr int ID_PARA_REFRESH_ALL = 32819;
inline constexpr int ID_PARA_MULTI_RADIX = 32842;
inline constexpr int ID_PARA_SELECT_GROUP = 32846;
inline constexpr int ID_PARA_CLEAR_MARKS = 32851;
inline constexpr int ID_PARAEDIT_HELP = 32892;

class CFormviewParaEdit : public QWidget, public IParaEditCommands, public IHelpView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 323;
    static constexpr int kGroups = 100;
    // Slot 0 the group row, slot i + 1 the row of index i: a group holds up to 100 parameters.
    static constexpr int kSlots = 101;
    static constexpr int kColumns = 8;
    static constexpr int kValueColumn = 3;

    explicit CFormviewParaEdit(QWidget* parent = nullptr);
    ~CFormviewParaEdit() override;

    // Makes the tree, its pictures, columns and settings (once).
    void OnInitialUpdate();

    // Keeps the drive and builds the tree anew; null only empties it.
    void LoadMachine(CMachine* machine);
    // Rebuilds the tree for the same drive and rewrites code, value, limit and default cells.
    void RefreshDisplay();
    // group << 24 | first index << 16 | count: rewrites those value cells.
    void UpdateValues(int code);
    // Searches a code or a name and selects the row found: 0 when a row was selected or nothing
    // matched, -1 for a refused text or an upward search that stands at the first row.
    int FindCode(QString text);
    void OnExpandAll();
    void OnCollapseAll();
    // Mark pictures of a parameter's row: 7 not marked, 8 marked; nothing without a row.
    void SetMarkImage(int group, int index);
    void SetMarkedImage(int group, int index);
    // Paints a parameter's value cell as written from this program (until the next rebuild), or
    // as not written again when the drive refused the write.
    void MarkWritten(int group, int index);
    void ClearWritten(int group, int index);
    // IHelpView: the help key with the focus in the editor.
    QWidget* HelpWidget() override { return this; }
    void OnHelp() override;
    int GetHelpTopic();
    static QString GetHelpFilePath(const QString& model) { return paramkit::GetHelpFilePath(model); }

    // Commands and their update handlers.
    void OnCommand(int id);
    void OnUpdateCommand(CCmdUI* ui);
    void OnRefreshGroup();
    void OnRefreshAll();
    void OnUpdateRefresh(CCmdUI* ui);
    void OnMultiRadix();
    void OnUpdateMultiRadix(CCmdUI* ui);
    void OnSelectGroup();
    void OnClearMarks();

    CMachine* GetMachine() const { return pMachine; }
    CTreeListCtrl* GetTree() const { return treeList; }
    // The row of a group (index -1) or of a parameter; 0 when there is none.
    HTREEITEM ItemOf(int group, int index) const;
    // The group and index of a row (index -1 for a group row); false for a row not in the table.
    bool Locate(HTREEITEM item, int* group, int* index) const;
    bool IsGroupRow(HTREEITEM item) const;

    // What the last click left behind.
    HTREEITEM EditItem() const { return hEditItem; }
    int EditColumn() const { return nEditColumn; }
    int ClickedGroup() const { return nGroup; }
    int ClickedIndex() const { return nIndex; }
    QString OldValue() const { return strOldValue; }
    QString CodeTextOfClick() const { return strCodeText; }
    const QStringList& OptionTextsOfClick() const { return pOptionText; }
    // The open context menu (null when none was opened).
    QMenu* ContextMenu() const { return menu_; }

    // The search direction while no find box is open (the box's direction rules while it is):
    // true upwards.
    void SetSearchUp(bool up) { searchUp_ = up; }

    // The main frame's comparison and find commands while the editor exists.
    void RunCompareDialog(QWidget* parent) override;
    QDialog* CreateFindDialog(QWidget* parent) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnTreeClick(NMTREEVIEWW& nm);
    void OnTreeDblClk(NMTREEVIEWW& nm);
    void OnTreeRClick(NMTREEVIEWW& nm);
    void OnTreeSelChanged(NMTREEVIEWW& nm);
    LRESULT OnTreeEndEdit(NMTREEVIEWW& nm);
    // F5: true when the key was used.
    bool OnRefreshKey();
    // The parameter the bit and hexadecimal command acts on: the current row's, when its value
    // column is selected and it is a whole number the user may write.
    bool MultiRadixTarget(int* group, int* index) const;
    void ToggleMark(HTREEITEM item, int group, int index);
    void ClearTable();
    QString BuildValueText(int group, int index) const;
    const struct tagFunCodeParam* ParamOf(int group, int index) const;
    bool SearchUpwards() const;

    CTreeListCtrl* treeList = nullptr;
    CMachine* pMachine = nullptr;
    int nGroup = 0;
    int nIndex = 0;
    int nEditColumn = -1;
    QString strOldValue;
    QString strCodeText;
    QString strNewValue;
    QString strLastFind;
    HTREEITEM hEditItem = 0;
    std::array<std::array<HTREEITEM, kSlots>, kGroups> hItems{};
    // Row to group << 8 | slot, so that a row is placed without scanning the table.
    std::unordered_map<HTREEITEM, int> rows_;
    QStringList pOptionText;
    QMenu* menu_ = nullptr;
    bool searchUp_ = false;
    // The runs a "read all again" still waits for (group << 24 | first index << 16 | count, as
    // their value changes come); when the last has come, the status bar says so.
    std::set<int> rereadRuns_;
    bool sizedWhenShown_ = false;
    paramkit::ColumnShares<kColumns> shares_; // the column widths last given as shares of the view's width
};
