/*
 * Lists what failed in a parameter transfer, with one table row per register and the reason beside
 * it. SetMachine copies the failed results, and the first show builds the table from that copy
 * through OnInitDialog and AddRow. Because the table is built only once, SetMachine has to come
 * before the first show, and the drive must still exist then, as AddRow asks it for each
 * parameter's details.
 */
#include "DlgUpDownResult.h"

#include "DialogUnits.h"
#include "FunCodeData.h"
#include "ParamViewKit.h"

#include <QShowEvent>

#include <mutex>

namespace {

using paramkit::Text;

struct Heading {
    const char* key;
    int width;
    int format;
};
// The order here is the column order, and AddRow writes by the same numbers: 0 code, 1 name, 2
// reason, 3 attribute, 4 lower limit, 5 upper limit. Change both together.
const Heading kHeadings[CDlgUpDownResult::kColumns] = {
    {"IDS_DlgUpDownResult_str2", 80, LVCFMT_CENTER}, {"IDS_DlgUpDownResult_str3", -1, LVCFMT_LEFT},
    {"IDS_DlgUpDownResult_str4", -1, LVCFMT_LEFT},   {"IDS_DlgUpDownResult_str5", -1, LVCFMT_LEFT},
    {"IDS_DlgUpDownResult_str6", -1, LVCFMT_LEFT},   {"IDS_DlgUpDownResult_str7", -1, LVCFMT_LEFT},
};

} // namespace

CDlgUpDownResult::CDlgUpDownResult(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgUpDownResult"));
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed in dialog units of the current font, so OnInitDialog can place the table
    // by plain coordinates without a layout.
    setFixedSize(dlgunits::Size(dlgunits::Of(font()), 495, 230));
}

CDlgUpDownResult::~CDlgUpDownResult()
{
    // The tree is null if the dialog was never shown. The handler is removed first, so that
    // deleting the tree cannot call back into it.
    if (treeList) {
        treeList->SetNotifyHandler({});
        delete treeList;
        treeList = nullptr;
    }
    ClearResults();
}

// Replaces any earlier list and returns the number of failed blocks, not registers. A null drive
// empties the list and gives 0.
int CDlgUpDownResult::SetMachine(CMachine* machine)
{
    ClearResults();
    pMachine = machine;
    if (!machine)
        return 0;
    // The answer callbacks complete results under the drive's lock.
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const int n = machine->GetTransferResultCount();
    for (int i = 0; i < n; ++i) {
        const tagDownResult* r = machine->GetTransferResult(i);
        if (!r || r->ok)
            continue;
        // A copy, because the drive's own record may change once the lock is released.
        listFailed.push_back(std::make_unique<tagDownResult>(*r));
    }
    return static_cast<int>(listFailed.size());
}

// Joins a read part and a write part. Only noRead 2 selects the first read text; write levels
// other than 0 and 1 share the last write text.
QString CDlgUpDownResult::AttributeText(const tagFunCodeParam& param)
{
    QString text = Text(param.noRead == 2 ? "IDS_DlgUpDownResult_str8" : "IDS_DlgUpDownResult_str9");
    switch (param.writeLevel) {
    case 0: text += Text("IDS_DlgUpDownResult_str10"); break;
    case 1: text += Text("IDS_DlgUpDownResult_str11"); break;
    default: text += Text("IDS_DlgUpDownResult_str12"); break;
    }
    return text;
}

// Runs its work once, since showEvent calls it on every show and a second run would create another
// tree.
bool CDlgUpDownResult::OnInitDialog()
{
    if (initialised_)
        return true;
    initialised_ = true;
    setWindowTitle(Text("IDS_DlgUpDownResult_str1"));

    treeList = new CTreeListCtrl;
    // Leaves one pixel free on each side of the dialog.
    treeList->Create(kTreeStyle, QRect(1, 1, width() - 2, height() - 2), this, kTreeListId);
    treeList->setObjectName(QStringLiteral("UpDownResultList"));
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kHeadings[c].key), kHeadings[c].format, kHeadings[c].width, 0x8000);
    treeList->SetExtendedStyle(kTreeExStyle);
    treeList->SetUserDataSize(256);

    for (const auto& block : listFailed) {
        // A block that names no register (a record the download refused before sending) still
        // says why in a row of its own.
        if (block->count < 1) {
            AddRow(*block, block->start);
            continue;
        }
        // A block with start 100 and count 3 gives rows for 100, 101 and 102, all with the block's
        // reason text.
        for (int n = 0; n < block->count; ++n)
            AddRow(*block, block->start + n);
    }

    treeList->SetColor(TLC_ODDROW, kListColour);
    treeList->SetColor(TLC_EVENROW, kListColour);
    treeList->SetBkColor(kListColour);
    return true;
}

// Without a drive or a matching parameter, the row shows just the register number and the reason;
// a negative register leaves the first column blank.
void CDlgUpDownResult::AddRow(const tagDownResult& block, int reg)
{
    const HTREEITEM row = treeList->InsertItem(QString(), TVI_ROOT, TVI_LAST);
    if (!row)
        return;
    // Each register is looked up on its own: a register no parameter has shows itself.
    const int code = pMachine && reg >= 0 ? pMachine->AddressToIndex(reg) : -1;
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    // The looked-up code carries the group in its upper 16 bits and the index in its lower 16.
    const tagFunCodeParam* p = code >= 0 && data ? data->GetParam(code >> 16, code & 0xFFFF) : nullptr;
    if (!p) {
        treeList->SetItemText(row, reg >= 0 ? paramkit::NumberText(reg) : QString(), 0);
        treeList->SetItemText(row, block.text, 2);
        return;
    }
    treeList->SetItemText(row, paramkit::CodeText(code >> 16, code & 0xFFFF), 0);
    treeList->SetItemText(row, p->name, 1);
    treeList->SetItemText(row, block.text, 2);
    treeList->SetItemText(row, AttributeText(*p), 3);
    treeList->SetItemText(row, p->minVal, 4);
    treeList->SetItemText(row, p->maxVal, 5);
}

// The table is built before the base class handles the event, so it is filled by the time the
// dialog appears.
void CDlgUpDownResult::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}
