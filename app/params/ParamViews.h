// The parameter views as they reach each other: the marked list and the group pages, which the
// editor tells of marks and written cells, and the editor itself, which the other views ask for
// its drive, its tree, its mark pictures and its help file. Each view registers itself while it
// exists; a getter gives null while there is none, and the callers then do nothing.
//
// Everything here belongs to the user interface thread.
#pragma once

class CFormviewParaEdit;
class CMachine;

// The marked-parameters list.
class IMarkedParaView {
public:
    virtual ~IMarkedParaView() = default;
    // Marks Pgg.ii: keeps a mark record and asks the drive to watch the parameter.
    virtual void AddMarked(int group, int index) = 0;
    // Drops the mark of Pgg.ii.
    virtual void RemoveMarked(int group, int index) = 0;
    // Paints the value cell of Pgg.ii as written from this program.
    virtual void MarkWritten(int group, int index) = 0;
    // Paints it as not written again: the drive refused the write.
    virtual void ClearWritten(int group, int index) = 0;
    // The drive whose marks the list shows (null when none).
    virtual CMachine* GetMachine() const = 0;
};

// A parameter group page.
class IGroupPageView {
public:
    virtual ~IGroupPageView() = default;
    // Ticks or clears the mark of Pgg.ii on the page that shows it.
    virtual void CheckParameter(int group, int index) = 0;
    virtual void UncheckParameter(int group, int index) = 0;
    // Paints the value cell of Pgg.ii as written from this program.
    virtual void MarkWritten(int group, int index) = 0;
    // Paints it as not written again: the drive refused the write.
    virtual void ClearWritten(int group, int index) = 0;
    // The drive the page shows (null when none): a page keeps its drive until its group is opened
    // again, so it may show another drive than the editor.
    virtual CMachine* GetMachine() const = 0;
};

IMarkedParaView* GetFormViewSelectPara();
void SetFormViewSelectPara(IMarkedParaView* view);
// The group page made last. It goes with any page that goes, also one of a parameter window that
// is being replaced: the views reach a group's page through GetGroupPage.
IGroupPageView* GetFormViewMould();
void SetFormViewMould(IGroupPageView* view);
// The page the parameter window holds for group 0..99, null when it holds none.
IGroupPageView* GetGroupPage(int group);
void SetGroupPage(int group, IGroupPageView* view);

// The parameter editor while it exists.
CFormviewParaEdit* GetFormviewParaEdit();
