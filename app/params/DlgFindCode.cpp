#include "DlgFindCode.h"

#include "AllParaTabPane.h"
#include "ChildFrame.h"
#include "FormviewParaEdit.h"
#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "MainFrame.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ProjectView.h"
#include "ShellViews.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The editor tab comes forward whenever another tab of the parameter window is active: the search
// selects a row of the editor. A tab never shown for this drive first gets the drive, as opening
// the parameter list from the project tree would.
void ShowEditorTab(CMainFrame* frame)
{
    CAllParaTabPane* tabs = GetAllParaTabPane();
    if (!tabs || !tabs->Editor())
        return;
    const int editorTab = tabs->GetTabIndex(0);
    if (frame && !frame->IsTabShown(0)) {
        tabs->SetMachine(frame->GetCurrentMachine());
        frame->SetTabShown(0);
    }
    if (!tabs->IsTabShown(editorTab))
        tabs->ShowTab(editorTab);
    if (tabs->currentWidget() != tabs->Editor())
        tabs->SetActiveTab(editorTab);
}

// The frame whose view the user sees: the current one even while the find box is the active window.
bool IsParaFrameCurrent(CMainFrame* frame)
{
    QMdiArea* area = frame->MdiArea();
    return area && area->currentSubWindow() == frame->ParaFrame();
}

void ActivateParaFrame(CMainFrame* frame)
{
    QMdiSubWindow* para = frame->ParaFrame();
    if (auto* child = qobject_cast<CChildFrame*>(para))
        child->ActivateFrame(Qt::WindowMaximized);
    else if (QMdiArea* area = frame->MdiArea())
        area->setActiveSubWindow(para);
}

} // namespace

CDlgFindCode::CDlgFindCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgFindCode"));
    setProperty("ctrlId", kDialogId);
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("FindCaption"));
    caption->setProperty("ctrlId", 1183);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("FindText"));
    edit_->setProperty("ctrlId", kEditId);
    caption->setBuddy(edit_);
    line->addWidget(caption);
    line->addWidget(edit_, 1);
    left->addLayout(line);
    auto* direction = new QGroupBox(this);
    direction->setObjectName(QStringLiteral("FindDirection"));
    direction->setProperty("ctrlId", 1184);
    auto* radios = new QHBoxLayout(direction);
    up_ = new QRadioButton(direction);
    up_->setObjectName(QStringLiteral("FindUp"));
    up_->setProperty("ctrlId", kUpId);
    down_ = new QRadioButton(direction);
    down_->setObjectName(QStringLiteral("FindDown"));
    down_->setProperty("ctrlId", kDownId);
    radios->addWidget(up_);
    radios->addWidget(down_);
    left->addWidget(direction);
    outer->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    find_ = new QPushButton(this);
    find_->setObjectName(QStringLiteral("FindNext"));
    find_->setProperty("ctrlId", kFindId);
    // Enter in the text runs the search, as the button does.
    find_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("FindCancel"));
    cancel_->setProperty("ctrlId", kCancelId);
    cancel_->setAutoDefault(false);
    buttons->addWidget(find_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(find_, &QPushButton::clicked, this, [this] { OnBnClickedFind(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    OnInitDialog();
}

void CDlgFindCode::OnInitDialog()
{
    setWindowTitle(paramkit::Text("IDD404_Title"));
    findChild<QLabel*>(QStringLiteral("FindCaption"))->setText(paramkit::Text("IDD404_1183"));
    findChild<QGroupBox*>(QStringLiteral("FindDirection"))->setTitle(paramkit::Text("IDD404_1184"));
    up_->setText(paramkit::Text("IDD404_1137"));
    down_->setText(paramkit::Text("IDD404_1138"));
    find_->setText(paramkit::Text("IDD404_1136"));
    cancel_->setText(paramkit::Text("IDD404_2"));
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    down_->setChecked(true);
    edit_->setFocus(Qt::OtherFocusReason);
}

bool CDlgFindCode::GetSearchOption() const { return up_->isChecked() && !down_->isChecked(); }

void CDlgFindCode::OnBnClickedFind()
{
    strSearch = edit_->text();
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->ParaFrame() && !IsParaFrameCurrent(frame)) {
        ActivateParaFrame(frame);
        ShowEditorTab(frame);
    }
    if (CFormviewParaEdit* editor = GetFormviewParaEdit()) {
        if (CProjectView* tree = GetProjectView())
            tree->SelectParameterItem();
        ShowEditorTab(frame);
        // The editor reads the direction from this box and reports bad input and a failed search.
        editor->FindCode(strSearch);
    }
    // In front again for the next search.
    raise();
    activateWindow();
}

void CDlgFindCode::reject()
{
    QDialog::reject();
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetFindDialog() == this)
        frame->SetFindDialogOpen(false);
    deleteLater();
}
