// The current drive and the project's views: making a drive current, the three child frames,
// opening the view of a project-tree item, what follows the opening of a project, and letting go
// of the views and drives when the project closes or a drive leaves it.
#include "ChildFrame.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "PaneRunParam.h"
#include "ProjectView.h"
#include "ShellViews.h"
#include "SoftSettings.h"

#include <QDockWidget>
#include <QMdiArea>

namespace {

QString NameOf(const CMachine* machine)
{
    // The name is copied into the returned string while the lock is held. A drive without a
    // converter file gives an empty name, which leaves the window title without one.
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    return file ? QString::fromStdString(file->GetInfo().strName) : QString();
}

} // namespace

int CMainFrame::StatisticsTabOfKind(int kind)
{
    // Translates the kind of a project tree item into a tab number of the bottom pane; the two
    // orders differ, so kind 7 is tab 0 and kind 4 is tab 1. OpenTreeItem relies on -1 to
    // recognise a kind that is no statistics item.
    switch (kind) {
    case 4: return 1;  // marked parameters
    case 6: return 2;  // status of all drives
    case 7: return 0;  // current faults
    case 8: return 3;  // state history
    case 9: return 4;  // fault history
    case 11: return 5; // alarm handling
    case 12: return 6; // power cells
    default: return -1;
    }
}

CMainFrame::StatisticsTabs CMainFrame::StatisticsTabsOfModel(const QString& model)
{
    // The results are filled by position, so the order of the values must match the order of the
    // fields in StatisticsTabs. A model not listed gets neither of the two tabs.
    if (ModelIsOneOf(model, {"VQ7400", "uMPX"}))
        return {true, true};
    if (ModelIsOneOf(model, {"VQ610", "VQ610RECTIFIER"}))
        return {false, true};
    return {false, false};
}

// ---------------------------------------------------------------------------------------------
// The current drive

bool CMainFrame::SetCurrentMachine(CMachine* machine)
{
    CMachineManager* list = GetMachineManager();
    // False means that nothing was changed. Asking for the drive that is already current also ends
    // here, so repeated clicks in the tree neither restart its polling nor hide its open tabs.
    if (!machine || machine == pCurMachine || !list->Contains(machine))
        return false;
    // The previous drive may have left the project by now, so it is looked up in the list before
    // it is used.
    if (pCurMachine && list->Contains(pCurMachine)) {
        // The previous drive keeps its watched reads but no longer polls its parameters.
        pCurMachine->RestartWatchReads();
        pCurMachine->SetCurrent(false);
    }
    // The manager and pCurMachine are switched before any view is touched, because OpenChildFrames
    // below reads pCurMachine.
    list->SetCurrentMachine(machine);
    pCurMachine = machine;
    machine->SetCurrent(true);
    // The parameter refresh follows its setting; refresh off polls nothing.
    if (const int seconds = GetFuncodeTime(); seconds > 0)
        machine->StartParameterPolling(seconds * 1000);

    // Another drive: no tab of the parameter window has been shown for it yet.
    bTabShown.fill(false);
    // On the first drive of a project there is no parameter window yet; OpenChildFrames then hides
    // the tabs of the one it creates.
    if (IParaTabView* tab = shellviews::ParaTab())
        tab->HideAllTabs();

    const QString model = machine->GetModelName();
    if (IRunParamView* view = shellviews::RunParam())
        view->SetMachine(machine);
    if (IHistoryStatusView* view = shellviews::HistoryStatus())
        view->SetMachine(machine);
    // The frames must exist before the drive is handed out below: on the first call this creates
    // the parameter and control views, which the following lookups would otherwise not find.
    OpenChildFrames(model, machine->GetModelVersion());
    // The parameter window follows the drive too, so that none of its pages keeps an earlier one.
    if (IParaTabView* tab = shellviews::ParaTab())
        tab->SetMachine(machine);
    if (ISelectParaView* view = shellviews::SelectPara())
        view->SetMachine(machine);
    if (IModifyParaView* view = shellviews::ModifyPara())
        view->SetMachine(machine);
    if (IAlarmView* view = shellviews::Alarm())
        view->SetMachine(machine);
    // The unit and alarm handling views get the drive only if its model has their tab. Otherwise
    // they keep the drive they had, which is why CloseProjectViews clears both without asking for
    // the model.
    const StatisticsTabs tabs = StatisticsTabsOfModel(model);
    if (tabs.unit)
        if (IUnitView* view = shellviews::Unit())
            view->SetMachine(machine);
    if (tabs.alarmHandle)
        if (IAlarmHandleView* view = shellviews::AlarmHandle())
            view->SetMachine(machine);
    if (IOsciListBar* bar = shellviews::OsciListBar())
        bar->SetMachine(machine);
    if (IHistoryAlarmView* view = shellviews::HistoryAlarm())
        view->SetMachine(machine);
    if (IControlView* view = shellviews::Control())
        view->SetMachine(machine);

    if (pOsciFrame)
        pOsciFrame->setWindowTitle(Text("IDS_CMainFrame_str9"));
    // OpenChildFrames names the window only when it creates it, so a later change of drive has to
    // put the new name into the title here.
    if (pParaFrame) {
        paraDocTitle_ = Text("IDS_CMainFrame_ParaTitle").arg(NameOf(machine));
        pParaFrame->setWindowTitle(paraDocTitle_);
    }

    // Tabs 5 and 6 are the numbers StatisticsTabOfKind gives for kinds 11 and 12. They are
    // switched both ways, since the previous drive may have left them in either state.
    if (IStatisticsPane* pane = shellviews::Statistics()) {
        if (tabs.alarmHandle)
            pane->ShowTab(5);
        else
            pane->HideTab(5);
        if (tabs.unit)
            pane->ShowTab(6);
        else
            pane->HideTab(6);
    }
    SetStatisticsTabsAllowed(tabs.alarmHandle, tabs.unit);
    SyncBottomPane();
    UpdateCommandUI();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Child frames

void CMainFrame::ActivateChildFrame(QMdiSubWindow* frame)
{
    // A missing frame is accepted, so callers can pass a frame pointer without checking that the
    // window was ever created.
    if (!frame)
        return;
    if (auto* child = qobject_cast<CChildFrame*>(frame))
        child->ActivateFrame(Qt::WindowMaximized);
    else if (mdiArea_)
        mdiArea_->setActiveSubWindow(frame);
}

// The view becomes the content of the frame, and the MDI area takes the frame over as its child.
// The area is used without a check; OpenChildFrames has made sure of it.
QMdiSubWindow* CMainFrame::NewChildFrame(QMdiSubWindow* frame, QWidget* view, const QString& title)
{
    frame->setWidget(view);
    frame->setWindowTitle(title);
    mdiArea_->addSubWindow(frame);
    frame->showMaximized();
    return frame;
}

void CMainFrame::OpenChildFrames(const QString& model, const QString& version)
{
    IShellViewFactory* factory = shellviews::Factory();
    // Without a current drive, an MDI area or a view factory no frame can be built, and the call
    // does nothing.
    if (!pCurMachine || !mdiArea_ || !factory)
        return;

    // The factory may supply a complete frame of its own. If it gives none, the next block builds
    // a plain child frame around a view from the factory.
    if (!pOsciFrame) {
        if (QMdiSubWindow* frame = factory->CreateOsciFrame()) {
            frame->setWindowTitle(Text("IDS_CMainFrame_str9"));
            mdiArea_->addSubWindow(frame);
            frame->showMaximized();
            pOsciFrame = frame;
        }
    }
    if (!pOsciFrame) {
        auto* frame = new CChildFrame;
        frame->setObjectName(QStringLiteral("OsciFrame"));
        QWidget* view = factory->CreateOsciFrameView(frame);
        // A view that cannot be created takes its empty frame with it and ends the function, so
        // the parameter and control windows are not attempted either. As the pointer stays null,
        // the next change of drive tries again.
        if (!view) {
            delete frame;
            pOsciFrame = nullptr;
            return;
        }
        pOsciFrame = NewChildFrame(frame, view, Text("IDS_CMainFrame_str9"));
    }

    // The registered view decides here, not the frame pointer. CloseProjectViews clears that
    // registration, so the next project gets a new window even while the old one is still waiting
    // to be freed.
    if (!shellviews::ParaTab()) {
        LocalizeMenu();
        auto* frame = new CChildFrame;
        frame->setObjectName(QStringLiteral("ParaFrame"));
        IParaTabView* view = factory->CreateParaTabView(frame, model, version);
        if (!view) {
            delete frame;
            pParaFrame = nullptr;
            return;
        }
        paraDocTitle_ = Text("IDS_CMainFrame_ParaTitle").arg(NameOf(pCurMachine));
        pParaFrame = NewChildFrame(frame, view->Widget(), paraDocTitle_);
        // A new window starts with no tab visible, in step with bTabShown, which SetCurrentMachine
        // has just cleared.
        view->HideAllTabs();
    }

    if (!shellviews::Control()) {
        auto* frame = new CChildFrame;
        frame->setObjectName(QStringLiteral("ControlFrame"));
        IControlView* view = factory->CreateControlView(frame);
        if (!view) {
            delete frame;
            pControlFrame = nullptr;
            return;
        }
        pControlFrame = NewChildFrame(frame, view->Widget(), Text("IDS_CMainFrame_str11"));
    }
}

// ---------------------------------------------------------------------------------------------
// Project tree items

void CMainFrame::OpenTreeItem(int drive, int kind, const QString&)
{
    CMachine* machine = GetMachineManager()->GetMachine(drive);
    if (!machine)
        return;
    // A drive change hides every tab of the parameter window and clears their flags.
    SetCurrentMachine(machine);
    // This must be fetched after the change of drive, which may have created the parameter window
    // only now.
    IParaTabView* tabs = shellviews::ParaTab();
    auto showTab = [&](int tab) {
        if (!tabs)
            return;
        // The fixed tab number is first turned into its present position, which is what
        // SetActiveTab takes.
        tabs->SetActiveTab(tabs->GetTabIndex(tab));
    };

    if (kind == 2) {
        // bTabShown remembers which tabs were already revealed for this drive: the first visit
        // prepares and shows the tab, later visits only bring it to the front.
        if (!bTabShown[0]) {
            if (tabs)
                tabs->SetMachine(pCurMachine);
            bTabShown[0] = true;
            if (tabs)
                tabs->ShowTab(0);
        }
        ActivateChildFrame(pParaFrame);
        showTab(0);
        SyncBottomPane();
    } else if (kind == 3) {
        if (!bTabShown[1]) {
            if (tabs)
                tabs->ShowTab(1);
            bTabShown[1] = true;
        }
        ActivateChildFrame(pParaFrame);
        showTab(1);
        SyncBottomPane();
    } else if (const int statistics = StatisticsTabOfKind(kind); statistics >= 0) {
        // The bottom pane comes back even when the user had hidden it.
        if (bottomPane_)
            bottomPane_->show();
        if (IStatisticsPane* pane = shellviews::Statistics())
            pane->ShowAndActivateTab(statistics);
    } else if (kind == 5) {
        if (runParamPane_) {
            runParamPane_->show();
            runParamPane_->raise();
            runParamPane_->activateWindow();
        }
    } else if (kind == 10) {
        ActivateChildFrame(pControlFrame);
    } else if (kind == 0 || kind == 1) {
        SyncBottomPane();
    } else if (kind >= kKindGroupFirst && kind <= kKindGroupLast) {
        ActivateChildFrame(pParaFrame);
        // Kinds 0 to 12 are handled by the branches above, so kind 13 becomes tab 2, the next one
        // after the fixed tabs 0 and 1. bTabShown must be large enough for kKindGroupLast minus
        // 11.
        const int tab = kind - 11;
        if (!bTabShown[tab]) {
            if (tabs) {
                // The page is loaded for the current drive before its tab appears. A change of
                // drive clears the flag, so the page is then loaded again.
                tabs->LoadGroupPage(tab, pCurMachine);
                tabs->ShowTab(tab);
            }
            bTabShown[tab] = true;
        }
        showTab(tab);
    }
    UpdateCommandUI();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void CMainFrame::ShowOpenedProject()
{
    CMachineManager* list = GetMachineManager();
    // A project without drives gives null here, and the trees and lists are still rebuilt for it.
    CMachine* first = list->GetMachine(0);
    list->SetCurrentMachine(first);
    if (CProjectView* tree = GetProjectView()) {
        tree->ClearTree();
        tree->RebuildTree(list);
    }
    // This has an effect only if the drive is not yet current; CloseProjectViews resets
    // pCurMachine, so the first drive of the next project passes that test.
    if (first)
        SetCurrentMachine(first);
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->Rebuild(list);
    if (IControlView* control = shellviews::Control())
        control->RebuildDriveList();
    OnHiddenGroupChanged();
    // In a project without drives SetCurrentMachine has not run, so the flags of the previous
    // project are cleared here.
    bTabShown.fill(false);
}

void CMainFrame::CloseProjectViews()
{
    // A check still waiting on the timer must not open its dialog for drives that are about to go.
    typeCheckTimer_.stop();
    CMachineManager* list = GetMachineManager();
    // No view keeps a drive of the project that closes, whichever drive it was given last.
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* machine = list->GetMachine(i);
        shellviews::ForEachMachineView([machine](IMachineView* view) { view->ReleaseMachine(machine, nullptr); });
    }

    // The child frames close with their views.
    const bool osciFrameOpen = !pOsciFrame.isNull();
    for (QMdiSubWindow* frame : {pParaFrame.data(), pControlFrame.data(), pOsciFrame.data()}) {
        if (!frame)
            continue;
        // Deletion through deleteLater happens only once control is back in the event loop, so the
        // frames and their views still exist for the rest of this function.
        if (auto* child = qobject_cast<CChildFrame*>(frame))
            child->DestroyFrame();
        else
            frame->deleteLater();
    }
    // Both model-dependent views let go of their drive, whatever the current drive's model.
    if (IUnitView* view = shellviews::Unit())
        view->SetMachine(nullptr);
    if (IAlarmHandleView* view = shellviews::AlarmHandle())
        view->SetMachine(nullptr);

    // From here on a notification from any drive fails the comparison with the current drive and
    // reaches none of the views tied to it.
    pCurMachine = nullptr;
    pOsciFrame = nullptr;
    pParaFrame = nullptr;
    pControlFrame = nullptr;
    paraDocTitle_.clear();
    // The views of the child frames are gone for everyone from now on, not only once they are freed.
    shellviews::SetParaTab(nullptr);
    shellviews::SetModifyPara(nullptr);
    shellviews::SetControl(nullptr);
    shellviews::SetOsciListBar(nullptr);
    if (osciFrameOpen)
        shellviews::SetOsciView(nullptr);

    CProjectView* tree = GetProjectView();
    if (tree)
        tree->ClearTree();
    // The views from here on are not part of the child frames and outlive the project, so they are
    // emptied rather than removed.
    if (IHistoryStatusView* view = shellviews::HistoryStatus())
        view->SetMachine(nullptr);
    if (IRunParamView* view = shellviews::RunParam())
        view->SetMachine(nullptr);
    if (ISelectParaView* view = shellviews::SelectPara())
        view->SetMachine(nullptr);
    if (IAlarmView* view = shellviews::Alarm())
        view->SetMachine(nullptr);
    if (IHistoryAlarmView* view = shellviews::HistoryAlarm())
        view->SetMachine(nullptr);
    if (IStatusTreeView* view = shellviews::StatusTree())
        view->Rebuild(nullptr);
    if (tree)
        tree->RebuildTree(nullptr);

    // The project is closed only after all views have let go of their drives, so that none of them
    // is left with a pointer to a drive that no longer exists.
    list->CloseProject();
    UpdateCommandUI();
}

void CMainFrame::ReleaseMachineFromViews(CMachine* gone)
{
    if (!gone)
        return;
    // If the current drive goes, there is no replacement and next below is null. If another drive
    // goes, the current one stays and is offered to the views that were showing the removed drive.
    if (pCurMachine == gone) {
        // No drive is current until the next one is made current.
        pCurMachine = nullptr;
        bTabShown.fill(false);
        if (IParaTabView* tab = shellviews::ParaTab())
            tab->HideAllTabs();
    }
    CMachine* next = pCurMachine;
    shellviews::ForEachMachineView([gone, next](IMachineView* view) { view->ReleaseMachine(gone, next); });
}

void CMainFrame::OnMachineAdded(CMachineManager*, CMachine* machine)
{
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->AddMachine(machine);
    if (IControlView* control = shellviews::Control())
        control->RebuildDriveList();
}

// The views let go at this stage, while the drive can still be used; the lists are rebuilt in
// OnMachineRemoved.
void CMainFrame::OnMachineRemoving(CMachineManager*, CMachine* machine) { ReleaseMachineFromViews(machine); }

void CMainFrame::OnMachineRemoved(CMachineManager* list, CMachine*)
{
    // The tree is built anew from the manager's list. The drive parameter is left unnamed and is
    // not used at this point.
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->Rebuild(list);
    if (IControlView* control = shellviews::Control())
        control->RebuildDriveList();
}
