// A parameter group page: the parameters of one group (P00 to P99) of a drive as a table, one row
// per parameter with its mark (a check box), code, name, value, limits, default and unit. Below
// the table a legend explains the row pictures and a list shows the options of the focused row.
// The user edits values in place, marks parameters for the marked list, re-reads the group (F5 or
// the context menu) and opens the group's help.
//
// The parameter window makes one page per group and gives each its group number once; it hands a
// page the drive when the user opens that group (SetMachine, then RefreshRows) and relays the
// drive's value changes (UpdateValues). A page builds its controls the first time it is shown or
// filled, and its focus timer runs only while it is visible.
//
// Threads: the user interface thread only. The drive's tables are read through the drive's own
// operations, which take its lock.
#pragma once

#include "CmdUi.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ShellViews.h"
#include "TreeListCtrl.h"

#include <QBasicTimer>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class CMachine;
class QLabel;
class QMenu;
class QTreeWidget;
struct tagFunCodeParam;

// Commands of a group page's context menu.
inline constexpr int ID_GROUP_REFRESH = 32822;
inline constexpr int ID_GROUP_MULTI_RADIX = 32842;
inline constexpr int ID_GROUP_SELECT = 32846;
inline constexpr int ID_GROUP_UNSELECT = 32848;
inline constexpr int ID_GROUP_HELP = 32894;

// The option list under the table: black text on the views' background.
class CMyListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CMyListBox(QWidget* parent = nullptr);

    COLORREF TextColour() const { return textColour_; }
    COLORREF BackColour() const { return backColour_; }

private:
    COLORREF textColour_ = 0x000000;
    COLORREF backColour_ = 0xFFEBDC;
};

// The dialogs a page opens on a value: the bit and hexadecimal editor and the drive password
// dialog. Without an installed set the page opens the program's own dialogs through the
// typed-value write path (stored, written, logged); tests install their own.
class IGroupPageDialogs {
public:
    virtual ~IGroupPageDialogs() = default;
    // Shows the bit and hexadecimal editor on value (code = group << 16 | index); true with the
    // value the user confirmed in *result.
    virtual bool EditBits(QWidget* parent, unsigned value, int code, const QString& model, const QString& version,
                          unsigned* result) = 0;
    // Shows the drive password dialog for the drive.
    virtual void SetPassword(QWidget* parent, CMachine* machine) = 0;
};
// Replaces the dialogs (nullptr: none) and returns the ones before.
IGroupPageDialogs* SetGroupPageDialogs(IGroupPageDialogs* dialogs);

class CFormViewMould : public QWidget, public IGroupPageView, public IHelpView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 329;
    static constexpr int kTreeId = 125;
    static constexpr int kLegendId = 1109;
    static constexpr int kLabelId = 1112;
    static constexpr int kOptionListId = 1113;
    static constexpr int kColumns = 8;
    static constexpr int kValueColumn = 3;
    static constexpr int kRows = 256;
    static constexpr int kTimerMs = 100;
    static constexpr COLORREF kLabelColour = 0x9F7D4B;

    // Where the page places its controls in a client area of w x h; the legend takes its share of
    // the width or, when its texts need more, legendWidth (never more than the page).
    struct Layout {
        QRect label, table, legend, options;
    };
    static Layout LayoutFor(int w, int h, int legendWidth = 0);
    // The width the legend needs to show its pictures and whole meanings.
    int LegendWidth() const { return legendWidth_; }

    explicit CFormViewMould(QWidget* parent = nullptr);
    ~CFormViewMould() override;

    // Makes the controls (once).
    void OnInitialUpdate();
    bool IsBuilt() const { return treeList != nullptr; }

    void SetGroup(int group) { nGroup = group; }
    int GetGroup() const { return nGroup; }
    // Keeps the drive and rebuilds the rows (null empties the page).
    void SetMachine(CMachine* machine);
    CMachine* GetMachine() const override { return pMachine; }
    void FillGroup();
    // Rewrites value, limit, default and code texts of every row and the group label.
    void RefreshRows();
    // Rewrites the group label only.
    void RefreshLabel();
    // code = group << 8 | first index: rewrites count value cells from the first index.
    void UpdateValues(int code, int count);
    // Stores, writes and paints a value typed for Pgg.ii on the page's drive.
    void ApplyValue(int group, int index, const QString& previous, const QString& typed);
    // The same on a given drive (the drive that checked a dependent limit).
    void ApplyValueTo(CMachine* machine, int group, int index, const QString& previous, const QString& typed);
    // IGroupPageView: marks act on the parameter window's page of the group.
    void MarkWritten(int group, int index) override;
    void ClearWritten(int group, int index) override;
    void CheckParameter(int group, int index) override;
    void UncheckParameter(int group, int index) override;
    // Fills the option list when the focused row changed since the last look.
    void ShowFocusedOptions();
    // IHelpView: the help key with the focus on the page.
    QWidget* HelpWidget() override { return this; }
    void OnHelp() override;

    // Commands and their update handlers.
    void OnCommand(int id);
    void OnUpdateCommand(CCmdUI* ui);
    void OnRefreshGroup();
    void OnMultiRadix();
    void OnSelectGroup();
    void OnUnselectGroup();

    // Controls and rows (null before the controls exist).
    CTreeListCtrl* GetTree() const { return treeList; }
    QTreeWidget* GetLegend() const { return legend_; }
    CMyListBox* GetOptionList() const { return optionList_; }
    QLabel* GetLabel() const { return label_; }
    HTREEITEM RowOf(int index) const { return index >= 0 && index < kRows ? rows[index] : 0; }
    int FindRowIndex(HTREEITEM item) const;
    int RowCount() const;
    bool IsTimerRunning() const { return timer_.isActive(); }
    QMenu* ContextMenu() const { return menu_; }
    // Keys of the table: F5 re-reads the group; true when the key was used up.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the last click left behind.
    HTREEITEM EditItem() const { return hEditItem; }
    int EditColumn() const { return nEditColumn; }
    int SelectedIndex() const { return nIndex; }
    QString OldValue() const { return strOldValue; }
    const QStringList& OptionTextsOfClick() const { return pOptionText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnTreeClick(NMTREEVIEWW& nm);
    void OnTreeDblClk(NMTREEVIEWW& nm);
    void OnTreeRClick(NMTREEVIEWW& nm);
    void OnTreeSelChanged(NMTREEVIEWW& nm);
    LRESULT OnTreeEndEdit(NMTREEVIEWW& nm);
    // The mark of a row after a click on its check box.
    void MarkClicked(const NMTREEVIEWW& nm);
    bool OnRefreshKey();
    void FillOptions(int index);
    void OpenBitEditor(HTREEITEM item, bool fromCommand);
    void SetCheckOf(int index, bool checked);
    void PlaceControls();
    const tagFunCodeParam* ParamOf(int index) const;
    int ParamCount() const;
    QString ValueTextOf(int index, bool versionDots) const;
    QString LabelText() const;

    CTreeListCtrl* treeList = nullptr;
    QTreeWidget* legend_ = nullptr;
    int legendWidth_ = 0;
    CMyListBox* optionList_ = nullptr;
    QLabel* label_ = nullptr;
    CMachine* pMachine = nullptr;
    HTREEITEM hEditItem = 0;
    std::array<HTREEITEM, kRows> rows{};
    int nEditColumn = -1;
    int nGroup = -1;
    int nIndex = 0;
    QStringList pOptionText;
    QString strOldValue;
    QString strCodeText;
    HTREEITEM lastFocus_ = 0;
    QBasicTimer timer_;
    QMenu* menu_ = nullptr;
    bool sizedWhenShown_ = false;
    paramkit::ColumnShares<kColumns> shares_; // the column widths last given as shares of the page's width
};
