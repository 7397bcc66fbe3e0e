#include "ShellPlaceholders.h"

#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "OsciChannelRules.h"
#include "SoftSettings.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* TabKey(int tab) { return CStatisticsPane::TabKey(tab); }

bool g_recording = false;

} // namespace

// Switching off stops new entries but keeps the old ones; a test that wants an empty log clears
// the list itself through PlaceholderCalls().
void SetPlaceholderRecording(bool on) { g_recording = on; }

// The entries hold bare drive pointers, which may outlive their drives: compare them, do not
// follow them.
std::vector<tagPlaceholderCall>& PlaceholderCalls()
{
    static std::vector<tagPlaceholderCall> calls;
    return calls;
}

// --- CPlaceholderForm -------------------------------------------------------------------------

CPlaceholderForm::CPlaceholderForm(const char* key, QWidget* parent, const char* name)
    : QWidget(parent), key_(QString::fromLatin1(key))
{
    // The object name is what Record writes as the view and what Count looks for, so a form
    // without a name logs under an empty one.
    if (name)
        setObjectName(QString::fromLatin1(name));
    const QString title = ShellText(key);
    setWindowTitle(title);
    label_ = new QLabel(title, this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setEnabled(false); // drawn in the disabled colour: there is nothing here yet
    // Derived constructors add their own widgets through layout(), which relies on this layout
    // being set here.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void CPlaceholderForm::Record(const char* op, CMachine* machine, std::int64_t value)
{
    if (!g_recording)
        return;
    PlaceholderCalls().push_back({objectName(), QString::fromLatin1(op), machine, value});
}

// Matches by object name, not by instance: two forms named "Alarm" share their counts, and so does
// one that was destroyed earlier. Calls made while recording was off are missing.
int CPlaceholderForm::Count(const char* op) const
{
    const QString name = objectName();
    const QString o = QString::fromLatin1(op);
    return static_cast<int>(std::count_if(PlaceholderCalls().begin(), PlaceholderCalls().end(),
                                          [&](const tagPlaceholderCall& c) { return c.view == name && c.op == o; }));
}

void CPlaceholderForm::Release(CMachine* gone, CMachine* next)
{
    // Without the null test, a view that holds no drive would match a null gone and take over
    // next.
    if (!gone || lastMachine_ != gone)
        return;
    // Set directly and not through RememberMachine, so MachineCalls() does not rise and no
    // "SetMachine" is logged.
    lastMachine_ = next;
    Record("ReleaseMachine", next);
}

// --- Run parameters ---------------------------------------------------------------------------

CPlaceholderRunParamView::CPlaceholderRunParamView(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str8", parent, "RunParam")
{}

// The cast hands Forget the interface, since the object is both a form and a view. This holds for
// the destructors of the other views too.
CPlaceholderRunParamView::~CPlaceholderRunParamView() { shellviews::Forget(static_cast<IRunParamView*>(this)); }

void CPlaceholderRunParamView::ShowConnState(int state)
{
    // Kept besides the log, so that LastConnState() answers even with recording off.
    lastConnState_ = state;
    Record("ShowConnState", nullptr, state);
}

void CPlaceholderRunParamView::UpdateBlock(int block)
{
    lastBlock_ = block;
    Record("UpdateBlock", nullptr, block);
}

// --- Parameter window -------------------------------------------------------------------------

CPlaceholderParaTabView::CPlaceholderParaTabView(QWidget* parent, const QString& model, const QString& version)
    : CPlaceholderForm("IDS_CMainFrame_str10", parent, "ParaTab"), model_(model), version_(version)
{
    shellviews::SetParaTab(this);
    // A child of this window, so Qt deletes it along with the window; it registers itself in its
    // own constructor.
    auto* log = new CPlaceholderModifyParaView(this);
    layout()->addWidget(log);
}

CPlaceholderParaTabView::~CPlaceholderParaTabView() { shellviews::Forget(static_cast<IParaTabView*>(this)); }

void CPlaceholderParaTabView::LoadGroupPage(int tab, CMachine* machine)
{
    // Logged before the range check, so a call with an unusable tab still shows up in the log.
    Record("LoadGroupPage", machine, tab);
    // Tabs 0 and 1 take no group page: LoadGroupPage(1, m) is logged with value 1 but changes
    // neither pages_ nor loads_.
    if (tab < 2 || tab >= kTabCount)
        return;
    pages_[tab] = machine;
    // Loading the same drive again counts again.
    ++loads_[tab];
}

void CPlaceholderParaTabView::ShowTab(int tab)
{
    Record("ShowTab", nullptr, tab);
    if (tab >= 0 && tab < kTabCount)
        shown_[tab] = true;
}

void CPlaceholderParaTabView::HideAllTabs()
{
    Record("HideAllTabs");
    // Clears the shown flags only; the active tab and the pages' drives stay as they were.
    shown_.fill(false);
}

void CPlaceholderParaTabView::SetActiveTab(int index)
{
    Record("SetActiveTab", nullptr, index);
    // Stored as given, without a range check.
    activeTab_ = index;
}

int CPlaceholderParaTabView::ShownTabCount() const
{
    return static_cast<int>(std::count(shown_.begin(), shown_.end(), true));
}

// The held drive moves on to next, but the pages become empty and have to be loaded again. With A
// held and on pages 2 and 3, ReleaseMachine(A, B) leaves B held and both pages null. If only pages
// held A, nothing is logged.
void CPlaceholderParaTabView::ReleaseMachine(CMachine* gone, CMachine* next)
{
    Release(gone, next);
    for (CMachine*& page : pages_)
        if (gone && page == gone)
            page = nullptr;
}

// Looks at the pages as well, so a drive left on any page is still reported when no drive was set
// for the window itself.
CMachine* CPlaceholderParaTabView::Held() const
{
    if (LastMachine())
        return LastMachine();
    for (CMachine* page : pages_)
        if (page)
            return page;
    return nullptr;
}

CPlaceholderModifyParaView::CPlaceholderModifyParaView(QWidget* parent)
    : CPlaceholderForm("IDS_CProjectView_str2", parent, "ModifyPara")
{
    shellviews::SetModifyPara(this);
}

CPlaceholderModifyParaView::~CPlaceholderModifyParaView() { shellviews::Forget(static_cast<IModifyParaView*>(this)); }

// --- Statistics views -------------------------------------------------------------------------

CPlaceholderAlarmView::CPlaceholderAlarmView(QWidget* parent) : CPlaceholderForm(TabKey(0), parent, "Alarm")
{
    shellviews::SetAlarm(this);
}
CPlaceholderAlarmView::~CPlaceholderAlarmView() { shellviews::Forget(static_cast<IAlarmView*>(this)); }

CPlaceholderSelectParaView::CPlaceholderSelectParaView(QWidget* parent)
    : CPlaceholderForm(TabKey(1), parent, "SelectPara")
{
    shellviews::SetSelectPara(this);
}
CPlaceholderSelectParaView::~CPlaceholderSelectParaView() { shellviews::Forget(static_cast<ISelectParaView*>(this)); }

CPlaceholderStatusTreeView::CPlaceholderStatusTreeView(QWidget* parent)
    : CPlaceholderForm(TabKey(2), parent, "StatusTree")
{
    shellviews::SetStatusTree(this);
}
CPlaceholderStatusTreeView::~CPlaceholderStatusTreeView() { shellviews::Forget(static_cast<IStatusTreeView*>(this)); }

void CPlaceholderStatusTreeView::Rebuild(CMachineManager* list)
{
    // -1 marks a null list, as against 0 for an empty one. In both cases the rows end up empty.
    Record("Rebuild", nullptr, list ? list->GetMachineCount() : -1);
    rows_.clear();
    for (int i = 0; list && i < list->GetMachineCount(); ++i)
        rows_.push_back(list->GetMachine(i));
}

void CPlaceholderStatusTreeView::AddMachine(CMachine* machine)
{
    Record("AddMachine", machine);
    // A null drive is logged but gets no row. A drive added twice gets two rows.
    if (machine)
        rows_.push_back(machine);
}

// Works on the rows in place of the common Release. Every row of the drive goes and next gets no
// row; it only appears in the log entry, which is written if a row was really removed. Rows A and
// B without A leave B, which Held() then returns.
void CPlaceholderStatusTreeView::ReleaseMachine(CMachine* gone, CMachine* next)
{
    const auto before = rows_.size();
    rows_.erase(std::remove(rows_.begin(), rows_.end(), gone), rows_.end());
    if (rows_.size() != before)
        Record("ReleaseMachine", next);
}

CPlaceholderHistoryStatusView::CPlaceholderHistoryStatusView(QWidget* parent)
    : CPlaceholderForm(TabKey(3), parent, "HistoryStatus")
{
    shellviews::SetHistoryStatus(this);
}
CPlaceholderHistoryStatusView::~CPlaceholderHistoryStatusView()
{
    shellviews::Forget(static_cast<IHistoryStatusView*>(this));
}

CPlaceholderHistoryAlarmView::CPlaceholderHistoryAlarmView(QWidget* parent)
    : CPlaceholderForm(TabKey(4), parent, "HistoryAlarm")
{
    shellviews::SetHistoryAlarm(this);
}
CPlaceholderHistoryAlarmView::~CPlaceholderHistoryAlarmView()
{
    shellviews::Forget(static_cast<IHistoryAlarmView*>(this));
}

CPlaceholderAlarmHandleView::CPlaceholderAlarmHandleView(QWidget* parent)
    : CPlaceholderForm(TabKey(5), parent, "AlarmHandle")
{
    shellviews::SetAlarmHandle(this);
}
CPlaceholderAlarmHandleView::~CPlaceholderAlarmHandleView()
{
    shellviews::Forget(static_cast<IAlarmHandleView*>(this));
}

CPlaceholderUnitView::CPlaceholderUnitView(QWidget* parent) : CPlaceholderForm(TabKey(6), parent, "Unit")
{
    shellviews::SetUnit(this);
}
CPlaceholderUnitView::~CPlaceholderUnitView() { shellviews::Forget(static_cast<IUnitView*>(this)); }

// --- Statistics pane --------------------------------------------------------------------------

CPlaceholderForm* CPlaceholderStatisticsPane::TabForm(int tab) const
{
    // The range check comes before widget(tab), and the cast gives null for a tab that holds a
    // real view.
    return Valid(tab) ? dynamic_cast<CPlaceholderForm*>(widget(tab)) : nullptr;
}

void CPlaceholderStatisticsPane::ShowAndActivateTab(int tab)
{
    // The pane does its normal work first; a real view or an invalid tab gets nothing beyond that.
    CStatisticsPane::ShowAndActivateTab(tab);
    if (CPlaceholderForm* form = TabForm(tab))
        form->RememberTab(tab);
}

// --- Control panel ----------------------------------------------------------------------------

CPlaceholderControlView::CPlaceholderControlView(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str11", parent, "Control")
{
    shellviews::SetControl(this);
    for (int id : {kRunStateLabel, kUnitStateLabel, kAlarmLabel, kBreakerLabel}) {
        auto* label = new QLabel(this);
        label->setProperty("ctrlId", id);
        // Gives a label without text an area of its own, as a widget of no size gets no paint
        // events.
        label->setMinimumSize(120, 16);
        // Paint events go to the label and not to this parent, so they can be counted only through
        // a filter.
        label->installEventFilter(this);
        layout()->addWidget(label);
        labels_[id] = label;
    }
}

CPlaceholderControlView::~CPlaceholderControlView() { shellviews::Forget(static_cast<IControlView*>(this)); }

QLabel* CPlaceholderControlView::Label(int id) const
{
    const auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

// An unknown id and a label without text both give an empty string; Label() tells them apart.
QString CPlaceholderControlView::LabelText(int id) const
{
    const QLabel* label = Label(id);
    return label ? label->text() : QString();
}

void CPlaceholderControlView::SetLabelText(int id, const QString& text)
{
    // Logged even if no label has this id.
    Record("SetLabelText", nullptr, id);
    if (QLabel* label = Label(id)) {
        label->setText(text);
        // Asks for a repaint even where the text is unchanged. The paint comes later from the
        // event loop and several requests may merge into one, so Paints() rises only once events
        // are processed and need not match the number of texts set.
        label->update();
    }
}

int CPlaceholderControlView::Paints(int id) const
{
    const auto it = paints_.find(id);
    return it == paints_.end() ? 0 : it->second;
}

bool CPlaceholderControlView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        for (const auto& [id, label] : labels_)
            if (label == watched)
                ++paints_[id];
    // Passes the event on, so that the label still draws itself.
    return QWidget::eventFilter(watched, event);
}

// --- Oscilloscope -----------------------------------------------------------------------------

CPlaceholderOsciView::CPlaceholderOsciView(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str9", parent, "OsciView")
{
    shellviews::SetOsciView(this);
}

CPlaceholderOsciView::~CPlaceholderOsciView() { shellviews::Forget(static_cast<IOsciView*>(this)); }

void CPlaceholderOsciView::OnMainClose()
{
    // Counted whether or not the acquisition stops, so a test can check the call apart from its
    // effect.
    ++mainCloseCalls_;
    if (mainCloseStops_)
        running_ = false;
}

void CPlaceholderOsciView::StopAcquisition()
{
    ++stopCalls_;
    // Stops regardless of mainCloseStops_, which only governs OnMainClose.
    running_ = false;
}

CPlaceholderOsciListBar::CPlaceholderOsciListBar(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str9", parent, "OsciListBar")
{
    shellviews::SetOsciListBar(this);
}

CPlaceholderOsciListBar::~CPlaceholderOsciListBar() { shellviews::Forget(static_cast<IOsciListBar*>(this)); }

void CPlaceholderOsciListBar::OnFullScreen()
{
    ++fullScreenCalls_;
    // Without a main frame the command is counted and does nothing else.
    if (CMainFrame* frame = GetMainFrame())
        frame->ToggleFullScreen();
}

// The leading :: is needed: inside the class the bare name means this member, which takes one
// argument.
void CPlaceholderOsciListBar::DropDriveChannels(CMachine* machine) { ::DropDriveChannels(nullptr, machine); }

// --- Factory ----------------------------------------------------------------------------------

IRunParamView* CPlaceholderViewFactory::CreateRunParamView(QWidget* parent)
{
    return new CPlaceholderRunParamView(parent);
}

IStatisticsPane* CPlaceholderViewFactory::CreateStatisticsPane(QWidget* parent)
{
    if (const auto make = PlaceholderMakers().statisticsPane)
        return make(parent);
    return new CPlaceholderStatisticsPane(parent);
}

IParaTabView* CPlaceholderViewFactory::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CPlaceholderParaTabView(parent, model, version);
}

IControlView* CPlaceholderViewFactory::CreateControlView(QWidget* parent)
{
    if (const auto make = PlaceholderMakers().control)
        return make(parent);
    return new CPlaceholderControlView(parent);
}

QWidget* CPlaceholderViewFactory::CreateOsciFrameView(QWidget* parent)
{
    if (const auto make = PlaceholderMakers().osciFrameView)
        return make(parent);
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("OsciFrameView"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors share the height 4 to 3: of 700 free pixels the plot gets 400 and the
    // list bar 300, as far as their minimum sizes allow.
    layout->addWidget(new CPlaceholderOsciView(frame), 4);
    layout->addWidget(new CPlaceholderOsciListBar(frame), 3);
    return frame;
}

QMdiSubWindow* CPlaceholderViewFactory::CreateOsciFrame()
{
    const auto make = PlaceholderMakers().osciFrame;
    return make ? make() : nullptr;
}

QWidget* CPlaceholderViewFactory::CreateStatisticsTab(int tab, QWidget* parent)
{
    // Must come before the tab is used as an index into the makers' array.
    if (tab < 0 || tab >= IStatisticsPane::kTabCount)
        return nullptr;
    if (const auto make = PlaceholderMakers().statisticsTabs[tab])
        if (QWidget* view = make(parent))
            return view;
    switch (tab) {
    case 0: return new CPlaceholderAlarmView(parent);
    case 1: return new CPlaceholderSelectParaView(parent);
    case 2: return new CPlaceholderStatusTreeView(parent);
    case 3: return new CPlaceholderHistoryStatusView(parent);
    case 4: return new CPlaceholderHistoryAlarmView(parent);
    case 5: return new CPlaceholderAlarmHandleView(parent);
    // Reached for tabs from 6 up; the unit form takes its title from TabKey(6).
    default: return new CPlaceholderUnitView(parent);
    }
}

// Returned by reference for tests to write into. A maker left set would also serve the tests that
// follow.
tagPlaceholderMakers& PlaceholderMakers()
{
    static tagPlaceholderMakers makers;
    return makers;
}

CPlaceholderViewFactory& PlaceholderViews()
{
    static CPlaceholderViewFactory views;
    return views;
}

namespace {
IShellViewFactory* g_testViews = nullptr;
}

// Keeps the bare pointer and takes no ownership: the factory must live until it is replaced or
// reset with null.
void SetTestViews(IShellViewFactory* views) { g_testViews = views; }

IShellViewFactory* TestViews() { return g_testViews ? g_testViews : &PlaceholderViews(); }
