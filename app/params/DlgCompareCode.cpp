#include "DlgCompareCode.h"

#include "CrtText.h"
#include "FormviewParaEdit.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ShellViews.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

using paramkit::Text;

CDlgCompareCode::ModalHook& CompareHook()
{
    static CDlgCompareCode::ModalHook hook;
    return hook;
}

// The editor's columns read here.
constexpr int kEditorCode = 1;
constexpr int kEditorName = 2;
constexpr int kEditorValue = 3;
constexpr int kEditorDefault = 6;

// Both lists: child, visible, border, buttons, lines, lines at the root, label editing, info tips,
// full-row select.
constexpr std::uint32_t kTreeStyle = 0x5080180F;
constexpr COLORREF kOddRow = 0xF2EEEE;

const char* const kHeadingKeys[] = {"IDS_CDlgCompareCode_str1", "IDS_CDlgCompareCode_str2", "IDS_CDlgCompareCode_str3",
                                    "IDS_CFormviewModifyPara_str6"};

// A whole number as the hexadecimal rule reads it: hexadecimal digits after "0x" (either case),
// otherwise a decimal integer; 0 for a text that is no number.
long long HexRuleNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return WToI(t);
    long long v = 0;
    for (int k = 2; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // The digits up to the first other character count; far beyond any register they stop.
        if (digit < 0 || v > (1LL << 56))
            break;
        v = v * 16 + digit;
    }
    return v;
}

// The decimals a scale stands for: how often |scale| divides by 10 before it reaches 1.
int ScaleDecimalsOf(int scale)
{
    int n = 0;
    for (int s = std::abs(scale); s >= 10; s /= 10)
        ++n;
    return n;
}

// The group number of a parameter code "Pgg.ii": the digits between the "P" and the first ".".
int GroupOfCode(const QString& code)
{
    const int dot = code.indexOf(QLatin1Char('.'));
    return WToI(code.mid(1, dot < 0 ? -1 : dot - 1));
}

} // namespace

bool CDlgCompareCode::ValueDiffers(const QString& value, const QString& def, int showLevel, int scale,
                                   const QString& byModel, QString* shown)
{
    if (shown)
        *shown = value;
    if (def == byModel)
        return false;
    switch (showLevel) {
    case 0: {
        // An option shows "number: text"; the number before the colon (either width) is compared.
        int cut = value.indexOf(QLatin1Char(':'));
        if (cut < 0)
            cut = value.indexOf(QChar(0xFF1A));
        const QString number = cut < 0 ? value : value.left(cut);
        if (shown)
            *shown = number;
        return WToI(number) != WToI(def);
    }
    case 1: {
        // Both at the parameter's resolution: "5" and "5.0" of scale 10 are one value, and so are a
        // whole number and the same number with a fraction of zeros as a table may give it.
        const int n = ScaleDecimalsOf(scale);
        return FormatFixed(WToF(value), n) != FormatFixed(WToF(def), n);
    }
    case 2:
        // As numbers: "0x000A", "0xa" and "10" are one value.
        return HexRuleNumber(value) != HexRuleNumber(def);
    default: return false; // hidden
    }
}

void CDlgCompareCode::SetModalHook(ModalHook hook) { CompareHook() = std::move(hook); }

CDlgCompareCode::CDlgCompareCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgCompareCode"));
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* outer = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    source_ = MakeTree(kSourceId, 3);
    source_->setObjectName(QStringLiteral("CompareSource"));
    result_ = MakeTree(kResultId, 4);
    result_->setObjectName(QStringLiteral("CompareResult"));
    lists->addWidget(source_, 3);
    lists->addWidget(result_, 4);
    outer->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    compare_ = new QPushButton(this);
    compare_->setObjectName(QStringLiteral("CompareButton"));
    compare_->setProperty("ctrlId", kCompareId);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("CompareCancel"));
    cancel_->setProperty("ctrlId", kCancelId);
    for (QPushButton* b : {compare_, cancel_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(compare_, &QPushButton::clicked, this, [this] { OnBnClickedCompare(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
    OnInitDialog();
}

CDlgCompareCode::~CDlgCompareCode() = default;

CTreeListCtrl* CDlgCompareCode::MakeTree(int id, int columns)
{
    auto* tree = new CTreeListCtrl;
    tree->Create(kTreeStyle, QRect(0, 0, 400, 400), this, id);
    tree->SetExtendedStyle(paramkit::kExtendedStyle);
    tree->SetUserDataSize(paramkit::kUserDataSize);
    tree->SetColor(TLC_ODDROW, kOddRow);
    tree->SetColor(TLC_EVENROW, paramkit::kBackground);
    tree->SetBkColor(paramkit::kBackground);
    for (int c = 0; c < columns; ++c)
        tree->InsertColumn(c, Text(kHeadingKeys[c]), LVCFMT_LEFT, -1, 0x8000);
    return tree;
}

void CDlgCompareCode::OnInitDialog()
{
    setWindowTitle(Text("IDD331_Title"));
    compare_->setText(Text("IDD331_1142"));
    cancel_->setText(Text("IDD331_2"));
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    InitSourceTree();
    InitResultTree();
}

int CDlgCompareCode::DoModal()
{
    if (CompareHook())
        return CompareHook()(*this);
    return exec();
}

void CDlgCompareCode::InitSourceTree() { FillSourceTree(); }

void CDlgCompareCode::InitResultTree() { result_->DeleteAllItems(); }

void CDlgCompareCode::FillSourceTree()
{
    source_->DeleteAllItems();
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    CTreeListCtrl* tree = editor ? editor->GetTree() : nullptr;
    if (!tree)
        return;
    for (HTREEITEM g = tree->GetFirstItem(); g; g = tree->GetNextSiblingItem(g)) {
        const HTREEITEM group = source_->InsertItem(tree->GetItemText(g, 0), TVI_ROOT, TVI_LAST);
        if (!group)
            continue;
        for (HTREEITEM u = tree->GetChildItem(g); u; u = tree->GetNextSiblingItem(u)) {
            const HTREEITEM row = source_->InsertItem(tree->GetItemText(u, kEditorCode), group, TVI_LAST);
            if (!row)
                break;
            source_->SetItemText(row, tree->GetItemText(u, kEditorName), 1);
            source_->SetItemText(row, tree->GetItemText(u, kEditorValue), 2);
        }
        source_->Expand(group, TVE_COLLAPSE);
    }
    // A group's name needs more than an equal share of the width.
    source_->ShareWidthByTexts();
}

void CDlgCompareCode::OnBnClickedCompare()
{
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    CMachine* machine = editor ? editor->GetMachine() : nullptr;
    if (!machine)
        return;
    switch (machine->GetConnState()) {
    case MACHINE_STATE_DISCONNECTED:
    case MACHINE_STATE_WAITING:
        if (KXMessageBox(Text("IDS_CDlgCompareCode_str4"), MsgButtons::YesNo, MsgIcon::Question, this) !=
            MsgAnswer::Yes)
            return;
        break;
    case MACHINE_STATE_CONNECTED:
        if (KXMessageBox(Text("IDS_CDlgCompareCode_str5"), MsgButtons::YesNo, MsgIcon::Question, this) ==
            MsgAnswer::Yes) {
            IControlView* panel = shellviews::Control();
            if (!panel || !panel->ReadAllWithProgress())
                return;
            // The drive's value messages of the read were queued before its last progress message,
            // so the editor shows the values just read. The read ran in a nested loop: the editor
            // must still show the same drive.
            editor = GetFormviewParaEdit();
            if (!editor || editor->GetMachine() != machine)
                return;
            FillSourceTree();
        }
        break;
    default: break; // never connected: its stored or default values are compared
    }
    Compare();
}

void CDlgCompareCode::Compare()
{
    result_->DeleteAllItems();
    rows.clear();
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    CMachine* machine = editor ? editor->GetMachine() : nullptr;
    CTreeListCtrl* tree = editor ? editor->GetTree() : nullptr;
    const CFunCodeData* data = machine ? machine->GetFunCodeData() : nullptr;
    if (!tree || !data)
        return;
    const QString byModel = Text("IDS_TYPE_MACHINE");
    const bool vq7400 = machine->GetModelName() == QLatin1String("VQ7400");
    for (HTREEITEM g = tree->GetFirstItem(); g; g = tree->GetNextSiblingItem(g)) {
        std::vector<HTREEITEM> row{g};
        const HTREEITEM first = tree->GetChildItem(g);
        const int group = first ? GroupOfCode(tree->GetItemText(first, kEditorCode)) : -1;
        HTREEITEM resultGroup = 0;
        int index = 0;
        for (HTREEITEM u = first; u; u = tree->GetNextSiblingItem(u), ++index) {
            row.push_back(u);
            const tagFunCodeParam* p = data->GetParam(group, index);
            if (!p)
                continue;
            const QString def = tree->GetItemText(u, kEditorDefault);
            QString value = tree->GetItemText(u, kEditorValue);
            const bool cellNumber = vq7400 && paramkit::IsCellNumberParameter(group, index);
            if (cellNumber) {
                // The editor shows a cell ("B2") or "0" for these: the stored number is compared.
                value = machine->ValueText(group, index);
            }
            QString shown;
            if (!ValueDiffers(value, def, p->showLevel, p->scale, byModel, &shown))
                continue;
            if (cellNumber) {
                const unsigned v = machine->GetValue(group, index);
                shown = v >= 1 && v <= 36 ? paramkit::CellNumberText(v) : value;
            }
            if (!resultGroup) {
                resultGroup = result_->InsertItem(tree->GetItemText(g, 0), TVI_ROOT, TVI_LAST);
                if (!resultGroup)
                    break;
                result_->Expand(resultGroup, TVE_COLLAPSE);
            }
            const HTREEITEM r = result_->InsertItem(tree->GetItemText(u, kEditorCode), resultGroup, TVI_LAST);
            if (!r)
                break;
            result_->SetItemText(r, tree->GetItemText(u, kEditorName), 1);
            result_->SetItemText(r, shown, 2);
            result_->SetItemText(r, def, 3);
        }
        row.push_back(0);
        rows.push_back(std::move(row));
    }
    result_->ShareWidthByTexts();
}
