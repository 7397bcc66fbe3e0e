#include "AllParaTabPane.h"

#include "FormViewMould.h"
#include "FormviewParaEdit.h"
#include "FunCodeData.h"
#include "ParamViewKit.h"
#include "FormviewModifyPara.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTabBar>

namespace {

CAllParaTabPane* g_pane = nullptr;
QString g_model;
QString g_version;

} // namespace

CAllParaTabPane* GetAllParaTabPane() { return g_pane; }
void SetAllParaTabPane(CAllParaTabPane* pane) { g_pane = pane; }

void SetParaTabModel(const QString& model, const QString& version)
{
    g_model = model;
    g_version = version;
}

// ---------------------------------------------------------------------------------------------
// The tip page

CFormViewTip::CFormViewTip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormViewTip"));
    setProperty("ctrlId", kDialogId);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(paramkit::kBackground));
    setPalette(pal);
    font_ = QFont(QStringLiteral("DejaVu Sans"));
    font_.setPixelSize(15);
    font_.setStyleHint(QFont::SansSerif);
    text_ = paramkit::Text("IDS_CFormViewTip_str2");
}

QRect CFormViewTip::TextRect() const
{
    const QFontMetrics metrics(font_);
    const int w = metrics.horizontalAdvance(text_);
    return QRect(width() / 2 - w / 2, height() / 2, w, metrics.height());
}

void CFormViewTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font_);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = TextRect();
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}

// ---------------------------------------------------------------------------------------------
// Making the window

CAllParaTabPane::CAllParaTabPane(QWidget* parent, const QString& model, const QString& version)
    : QTabWidget(parent), model_(model), version_(version)
{
    g_pane = this;
    setObjectName(QStringLiteral("AllParaTabPane"));
    shellviews::SetParaTab(this);
    SetMachineViews(this);
    // 103 captions do not fit a window: the bar scrolls.
    setUsesScrollButtons(true);
    tabBar()->setExpanding(false);

    editor_ = new CFormviewParaEdit;
    addTab(editor_, paramkit::Text("IDS_CAllParaTabPane_str1"));
    log_ = new CFormviewModifyPara;
    shellviews::SetModifyPara(log_);
    addTab(log_, paramkit::Text("IDS_CAllParaTabPane_str2"));
    for (int g = 0; g < kGroups; ++g) {
        auto* page = new CFormViewMould;
        addTab(page, QString::asprintf("P%.2d", g));
        if (auto* mould = qobject_cast<CFormViewMould*>(widget(g + kFirstPage))) {
            pages[g] = mould;
            mould->SetGroup(g);
            SetGroupPage(g, mould);
        }
    }
    tip_ = new CFormViewTip;
    addTab(tip_, paramkit::Text("IDS_CFormViewTip_str1"));
}

CAllParaTabPane::~CAllParaTabPane()
{
    if (g_pane == this)
        g_pane = nullptr;
    if (GetMachineViews() == this)
        SetMachineViews(nullptr);
    shellviews::Forget(static_cast<IParaTabView*>(this));
    for (int g = 0; g < kGroups; ++g)
        if (GetGroupPage(g) == pages[g])
            SetGroupPage(g, nullptr);
    activePage_ = nullptr;
    // The pages go one by one, the tip last: with the tip current no page becomes current (and
    // shown) on the way as the tabs before it go.
    setCurrentWidget(tip_);
    while (count() > 0) {
        QWidget* w = widget(0);
        removeTab(0);
        delete w;
    }
}

CFormViewMould* CAllParaTabPane::GetPage(int group) const
{
    return group >= 0 && group < kGroups ? pages[group] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drives

void CAllParaTabPane::SetMachine(CMachine* machine)
{
    pMachine = machine;
    if (!machine)
        return;
    editor_->LoadMachine(machine);
    editor_->RefreshDisplay();
}

void CAllParaTabPane::LoadGroupPage(int tab, CMachine* machine)
{
    pMachine = machine;
    if (!machine)
        return;
    const int g = tab - kFirstPage;
    CFormViewMould* page = GetPage(g);
    const CFunCodeData* data = machine->GetFunCodeData();
    const CFunCodeGroup* group = data ? data->GetGroup(g) : nullptr;
    // A group the model does not hold leaves the page as it is.
    if (!page || !group || group->count < 1)
        return;
    page->SetMachine(machine);
    page->RefreshRows();
}

void CAllParaTabPane::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (!gone)
        return;
    if (pMachine == gone)
        pMachine = next;
    if (editor_->GetMachine() == gone) {
        editor_->LoadMachine(next);
        if (next)
            editor_->RefreshDisplay();
    }
    for (CFormViewMould* page : pages) {
        if (!page || page->GetMachine() != gone)
            continue;
        // A page whose group the next drive lacks shows nothing rather than a drive that is gone.
        const CFunCodeData* data = next ? next->GetFunCodeData() : nullptr;
        const CFunCodeGroup* group = data ? data->GetGroup(page->GetGroup()) : nullptr;
        page->SetMachine(group && group->count > 0 ? next : nullptr);
        if (page->GetMachine())
            page->RefreshRows();
    }
    if (log_)
        log_->ReleaseMachine(gone, next);
}

bool CAllParaTabPane::ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                                        const QString& newText)
{
    CFormViewMould* page = GetPage(group);
    if (!page || !machine)
        return false;
    // The page follows the drive that checked the value only when it shows that drive or none;
    // a page that shows another drive keeps it, and the value still goes to the drive that checked.
    if (!page->GetMachine() || page->GetMachine() == machine)
        page->SetMachine(machine);
    page->ApplyValueTo(machine, group, index, oldText, newText);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tabs

int CAllParaTabPane::GetTabIndex(int view) const
{
    QWidget* w = nullptr;
    if (view == 0)
        w = editor_;
    else if (view == 1)
        w = log_;
    else if (view >= kFirstPage) {
        int k = view - kFirstPage;
        for (CFormViewMould* page : pages) {
            if (!page)
                continue;
            if (k == 0) {
                w = page;
                break;
            }
            --k;
        }
    }
    return w ? indexOf(w) : -1;
}

void CAllParaTabPane::ShowTab(int tab)
{
    if (tab >= 0 && tab < count())
        setTabVisible(tab, true);
}

void CAllParaTabPane::HideAllTabs()
{
    // The tip first: hiding the current tab would make each next tab current in turn, and every
    // page would be shown (and build its controls) once on the way.
    setCurrentWidget(tip_);
    for (int t = 0; t < count(); ++t)
        if (widget(t) != tip_)
            setTabVisible(t, false);
}

void CAllParaTabPane::SetActiveTab(int index)
{
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void CAllParaTabPane::UpdateValues(int code)
{
    editor_->UpdateValues(code);
    const int g = (code >> 24) & 0xFF;
    if (CFormViewMould* page = GetPage(g))
        page->UpdateValues(code >> 16, code & 0xFFFF);
}

IHelpView* CAllParaTabPane::ActivePageHelp() { return qobject_cast<CFormViewMould*>(currentWidget()); }

IHelpView* CAllParaTabPane::EditorHelp() { return editor_; }

void CAllParaTabPane::RefreshActivePage()
{
    // Another tab leaves the page remembered last.
    auto* page = qobject_cast<CFormViewMould*>(currentWidget());
    if (!page)
        return;
    activePage_ = page;
    activePage_->RefreshLabel();
    activePage_->ShowFocusedOptions();
}
