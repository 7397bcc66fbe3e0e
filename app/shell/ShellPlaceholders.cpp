/*
 * Each form turns its language key into text once, in its constructor, and that text then serves
 * as window title, centred label and, in the statistics pane, tab caption. The pane keeps Qt's tab
 * visibility and the stored window settings in step when single tabs are shown or hidden, while
 * restoring or hiding all tabs leaves the settings alone. The two oscilloscope views enter
 * themselves in the shellviews registry on construction; the project, run-parameter and statistics
 * views do not, yet the destructors of all five clear their entry.
 */
#include "ShellPlaceholders.h"

#include "KivoraApp.h"
#include "MainFrame.h"
#include "OsciChannelRules.h"
#include "SoftSettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The position in this table is the tab index used by the pane and its settings, so reordering the
// entries would attach stored visibility to the wrong captions. An entry missing at the end would
// be a null key.
const char* const kTabKeys[IStatisticsPane::kTabCount] = {
    "IDS_CMainFrame_str2",   // current faults
    "IDS_CMainFrame_str3",   // marked parameters
    "IDS_CProjectView_str3", // status of all drives
    "IDS_CMainFrame_str4",   // state history
    "IDS_CMainFrame_str5",   // fault history
    "IDS_CMainFrame_str6",   // alarm handling
    "IDS_CMainFrame_str7",   // power cells
};

// The setting name of a tab's visibility: tab 3 gives "pane_3".
QString PaneKey(int tab) { return QStringLiteral("pane_%1").arg(tab); }

}  // namespace

// --- CPlaceholderForm -------------------------------------------------------------------------

CPlaceholderForm::CPlaceholderForm(const char* key, QWidget* parent)
    : QWidget(parent), key_(QString::fromLatin1(key)) {
  const QString title = ShellText(key);
  // Title() reads the text back from here, and the statistics pane takes its tab captions from it.
  setWindowTitle(title);
  label_ = new QLabel(title, this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setEnabled(false);  // drawn in the disabled colour: there is nothing here yet
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

// --- Project tree and run parameters ----------------------------------------------------------

CPlaceholderProjectView::CPlaceholderProjectView(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str30", parent) {}

// Forget compares interface pointers, so the cast must name the interface under which the view is
// registered. If another view has taken the slot, or none was set, nothing changes.
CPlaceholderProjectView::~CPlaceholderProjectView() { shellviews::Forget(static_cast<IProjectPaneView*>(this)); }

CPlaceholderRunParamView::CPlaceholderRunParamView(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str8", parent) {}

CPlaceholderRunParamView::~CPlaceholderRunParamView() { shellviews::Forget(static_cast<IRunParamView*>(this)); }

// --- Statistics -------------------------------------------------------------------------------

CPlaceholderStatisticsPane::CPlaceholderStatisticsPane(QWidget* parent) : QTabWidget(parent) {
  for (int tab = 0; tab < kTabCount; ++tab) {
    // Added in ascending order, so the index Qt gives a page equals its tab number. The pages must
    // exist before RestoreTabs sets their visibility.
    auto* form = new CPlaceholderForm(kTabKeys[tab], this);
    addTab(form, form->Title());
  }
  // Shown as the settings say; the active tab is read but, as in the real pane, not applied.
  RestoreTabs();
  ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0"));
}

CPlaceholderStatisticsPane::~CPlaceholderStatisticsPane() { shellviews::Forget(static_cast<IStatisticsPane*>(this)); }

const char* CPlaceholderStatisticsPane::TabKey(int tab) { return Valid(tab) ? kTabKeys[tab] : nullptr; }

CPlaceholderForm* CPlaceholderStatisticsPane::TabForm(int tab) const {
  // The unchecked cast holds because the constructor adds nothing but CPlaceholderForm pages.
  return Valid(tab) ? static_cast<CPlaceholderForm*>(widget(tab)) : nullptr;
}

bool CPlaceholderStatisticsPane::SettingShows(int tab) {
  // Only the exact text "true" shows a tab; any other stored text, such as "1" or "True", hides
  // it.
  return ReadWindowSetting(PaneKey(tab), QStringLiteral("true")) == QLatin1String("true");
}

void CPlaceholderStatisticsPane::ShowTab(int tab) {
  if (!Valid(tab)) return;
  setTabVisible(tab, true);
  WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
}

void CPlaceholderStatisticsPane::HideTab(int tab) {
  if (!Valid(tab)) return;
  setTabVisible(tab, false);
  WriteWindowSetting(PaneKey(tab), QStringLiteral("false"));
}

void CPlaceholderStatisticsPane::ShowAndActivateTab(int tab) {
  if (!Valid(tab)) return;
  // Made visible first, so that the tab which becomes current is not a hidden one.
  setTabVisible(tab, true);
  setCurrentIndex(tab);
  // TabForm cannot return null here, as the index was checked above.
  TabForm(tab)->RememberTab(tab);
  WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
  WriteWindowSetting(QStringLiteral("pane_active"), QString::number(tab));
}

bool CPlaceholderStatisticsPane::IsTabVisible(int tab) const { return Valid(tab) && isTabVisible(tab); }

void CPlaceholderStatisticsPane::RestoreTabs() {
  for (int tab = 0; tab < kTabCount; ++tab) setTabVisible(tab, SettingShows(tab));
}

// The settings stay as they were, so a later RestoreTabs brings the former choice back: with only
// "pane_2" stored as "false", six tabs return and tab 2 stays hidden.
void CPlaceholderStatisticsPane::HideAllTabs() {
  for (int tab = 0; tab < kTabCount; ++tab) setTabVisible(tab, false);
}

// --- Oscilloscope -----------------------------------------------------------------------------

CPlaceholderOsciView::CPlaceholderOsciView(QWidget* parent) : CPlaceholderForm("IDS_CMainFrame_str9", parent) {
  shellviews::SetOsciView(this);
}

CPlaceholderOsciView::~CPlaceholderOsciView() { shellviews::Forget(static_cast<IOsciView*>(this)); }

// The call is counted in either mode. With mainCloseStops_ off, IsOsciRunning() goes on giving
// true for this view until StopAcquisition or SetRunning(false).
void CPlaceholderOsciView::OnMainClose() {
  ++mainCloseCalls_;
  if (mainCloseStops_) running_ = false;
}

void CPlaceholderOsciView::StopAcquisition() {
  ++stopCalls_;
  running_ = false;
}

CPlaceholderOsciListBar::CPlaceholderOsciListBar(QWidget* parent)
    : CPlaceholderForm("IDS_CMainFrame_str9", parent) {
  shellviews::SetOsciListBar(this);
}

CPlaceholderOsciListBar::~CPlaceholderOsciListBar() { shellviews::Forget(static_cast<IOsciListBar*>(this)); }

void CPlaceholderOsciListBar::OnFullScreen() {
  // Counted before the frame is looked up, so the count rises even when there is no main frame to
  // toggle.
  ++fullScreenCalls_;
  if (CMainFrame* frame = GetMainFrame()) frame->ToggleFullScreen();
}

// The leading :: selects the free function; without it the name would find this one-argument
// member.
void CPlaceholderOsciListBar::DropDriveChannels(CMachine* machine) { ::DropDriveChannels(nullptr, machine); }

// --- Factory ----------------------------------------------------------------------------------

IProjectPaneView* CPlaceholderViewFactory::CreateProjectView(QWidget* parent) {
  return new CPlaceholderProjectView(parent);
}

IRunParamView* CPlaceholderViewFactory::CreateRunParamView(QWidget* parent) {
  return new CPlaceholderRunParamView(parent);
}

IStatisticsPane* CPlaceholderViewFactory::CreateStatisticsPane(QWidget* parent) {
  return new CPlaceholderStatisticsPane(parent);
}
