/*
 * Shows the power cells or modules of one drive in a table whose columns and rows depend on its
 * model. SetMachine sets up the columns, and RefreshUnits picks the Fill method that writes the
 * values; uMPX rows are inserted by SetMachine, the rows of the other models by their Fill method.
 * The drive on the control panel steers the refresh: without a panel nothing is written, and
 * VQ7400 and uMPX tables are filled only while the panel shows the same drive. m_hCellItem and
 * m_hRowItem link a cell or unit to its row and are emptied together with the rows.
 */
#include "FormviewUnit.h"

#include "Machine.h"
#include "MonitorKit.h"
#include "TreeListCtrl.h"

#include <QLocale>

#include <algorithm>
#include <mutex>
#include <vector>

using monitorkit::Text;

namespace {

CFormviewUnit* g_formviewUnit = nullptr;

using monitorkit::kBackground;
constexpr int kVq610Rows = 6;

// The tables of a VQ7400 unit record (unitTables) and of the uMPX module windows (umpxUnitBlocks).
enum { kCellVersion = 0, kCellTenths = 1, kCellValue = 2, kCellFault = 3 };
// These pick the first index of the copied blocks; the second is 12 * phase + cell.
enum { kModuleCode = 0, kModuleTenthsA = 1, kModuleTenthsB = 2, kModuleVersion = 3, kModuleState = 4 };

const char* const kPhaseLabels[CFormviewUnit::kPhases] = {"IDS_CFormviewUnit_str10", "IDS_CFormviewUnit_str12",
                                                          "IDS_CFormviewUnit_str13"};

// Cells count from 0 in the code and from 1 in the text.
QString PhaseLabel(int phase, int cell) { return Text(kPhaseLabels[phase]).arg(cell + 1); }

} // namespace

CFormviewUnit* GetFormviewUnit() { return g_formviewUnit; }

CFormviewUnit::CFormviewUnit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Unit"));
    m_UnitList = new CTreeListCtrl(this, 0, kListId);
    m_UnitList->Create(0x5080100C, rect(), this, kListId);
    m_UnitList->SetExtendedStyle(0xF0000);
    m_UnitList->SetUserDataSize(256);
    m_UnitList->SetColor(TLC_ODDROW, kBackground);
    m_UnitList->SetColor(TLC_EVENROW, kBackground);
    m_UnitList->SetBkColor(kBackground);
    g_formviewUnit = this;
    shellviews::SetUnit(this);
}

CFormviewUnit::~CFormviewUnit()
{
    if (g_formviewUnit == this)
        g_formviewUnit = nullptr;
    shellviews::Forget(static_cast<IUnitView*>(this));
}

void CFormviewUnit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_UnitList->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Texts

QString CFormviewUnit::CellVersionText(std::uint16_t w, bool high)
{
    // One word packs two versions. The high one has its major part in bits 8 to 11 and its minor
    // part in bits 6 and 7, the low one in bits 2 to 5 and 0 and 1: 0x0149 gives X1.01 for high
    // and X2.01 for low.
    const int major = high ? (w >> 8) & 0xF : (w >> 2) & 0xF;
    const int minor = high ? (w >> 6) & 0x3 : w & 0x3;
    return QStringLiteral("X%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QString CFormviewUnit::ModuleVersionText(std::uint16_t w)
{
    // The first two parts are built from a tens field and a units field each: 0x032D has 1 and 2,
    // then 1 and 3, then 1 in the two lowest bits, which gives V12.13.1. The second part is padded
    // to two digits.
    const int first = ((w >> 9) & 0x7) * 10 + ((w >> 7) & 0x3);
    const int second = ((w >> 5) & 0x3) * 10 + ((w >> 2) & 0x7);
    return QStringLiteral("V%1.%2.%3").arg(first).arg(second, 2, 10, QLatin1Char('0')).arg(w & 0x3);
}

// The word counts tenths, so 365 becomes 36.5; the C locale keeps the decimal point whatever the
// user's language.
QString CFormviewUnit::TenthsText(std::uint16_t w) { return QLocale::c().toString(w / 10.0, 'f', 1); }

// Hexadecimal without leading zeros: 10 becomes 0xa.
QString CFormviewUnit::CodeText(std::uint16_t w) { return QStringLiteral("0x%1").arg(w, 0, 16); }

// Bits 0 to 15 name the alarm rows 44 to 59: 0x0009 gives the names of rows 44 and 47 joined by
// ";". A word of 0 gives the placeholder text instead.
QString CFormviewUnit::CellFaultText(const CMachine* machine, std::uint16_t w)
{
    QString text;
    // Tells whether a bit was found; testing the text for emptiness would miss a bit whose alarm
    // name is empty.
    bool first = true;
    for (int b = 0; b < 16; ++b) {
        if (!((w >> b) & 1u))
            continue;
        if (!first)
            text += QLatin1Char(';');
        first = false;
        text += monitorkit::AlarmRow(machine, 44 + b).name;
    }
    return first ? Text("IDS_CMachine_str22") : text;
}

// ---------------------------------------------------------------------------------------------
// Table

CFormviewUnit::Kind CFormviewUnit::KindOf(const CMachine* machine)
{
    // Null gives None, which lets ReleaseMachine pass its next drive without a test.
    if (!machine)
        return Kind::None;
    const QString model = machine->GetModelName();
    if (model == QLatin1String("VQ7400"))
        return Kind::VQ7400;
    if (model == QLatin1String("uMPX"))
        return Kind::UMPX;
    if (model == QLatin1String("VQ610"))
        return Kind::VQ610;
    if (model == QLatin1String("VQ610RECTIFIER"))
        return Kind::VQ610Rectifier;
    return Kind::None;
}

void CFormviewUnit::DeleteAllColumns()
{
    // From the last column to the first, because deleting a column moves down the index of those
    // after it.
    for (int c = m_UnitList->GetColumnCount() - 1; c >= 0; --c)
        m_UnitList->DeleteColumn(c);
}

void CFormviewUnit::InsertColumns(Kind kind)
{
    struct Column {
        const char* key;
        int format;
    };
    std::vector<Column> columns;
    switch (kind) {
    case Kind::VQ7400:
        columns = {{"IDS_CDownloadDlg_str3", LVCFMT_CENTER}, {"IDS_CFormviewUnit_str1", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str2", LVCFMT_LEFT},  {"IDS_CFormviewUnit_str3", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str4", LVCFMT_LEFT},  {"IDS_CFormviewUnit_str5", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str6", LVCFMT_LEFT}};
        break;
    case Kind::UMPX:
        columns = {{"IDS_CFormviewUnit_str26", LVCFMT_CENTER}, {"IDS_CFormviewUnit_str21", LVCFMT_CENTER},
                   {"IDS_CFormviewUnit_str22", LVCFMT_LEFT},   {"IDS_CFormviewUnit_str23", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str24", LVCFMT_LEFT},   {"IDS_CFormviewUnit_str25", LVCFMT_LEFT}};
        break;
    case Kind::VQ610:
    case Kind::VQ610Rectifier:
        // The two models share their layout and differ in the caption of column 2 alone.
        columns = {{"IDS_CDownloadDlg_str3", LVCFMT_CENTER},
                   {"IDS_CFormviewUnit_str14", LVCFMT_LEFT},
                   {kind == Kind::VQ610 ? "IDS_CFormviewUnit_str15" : "IDS_CFormviewUnit_str19", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str16", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str17", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str2", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str18", LVCFMT_LEFT},
                   {"IDS_CFormviewUnit_str4", LVCFMT_LEFT}};
        break;
    case Kind::None: break;
    }
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        m_UnitList->InsertColumn(c, Text(columns[c].key), columns[c].format, -1, 0x8000);
}

void CFormviewUnit::DeleteAllRows()
{
    m_UnitList->DeleteAllItems();
    // The handles must go with the rows: SetCell skips a null handle but would write through a
    // stale one. CFormviewStatus also calls this when the shown VQ7400 goes offline or waits.
    for (auto& phase : m_hCellItem)
        phase.fill(HTREEITEM{});
    m_hRowItem.fill(HTREEITEM{});
}

void CFormviewUnit::SetCell(HTREEITEM item, int column, const QString& text)
{
    if (item)
        m_UnitList->SetItem(item, column, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The drive

void CFormviewUnit::SetMachine(CMachine* machine)
{
    if (machine == m_pMachine)
        return;
    m_pMachine = machine;
    DeleteAllRows();
    if (!machine)
        return;
    const Kind kind = KindOf(machine);
    // FillVq610 takes its values from group 18, so the group is asked for as soon as the drive is
    // chosen.
    if (kind == Kind::VQ610 || kind == Kind::VQ610Rectifier)
        machine->ReadGroup(18, 1000);
    // DeleteAllRows leaves this flag alone; if it stayed set, FillVq610 would insert no rows and
    // write to null handles.
    m_bRowsInserted = false;
    if (kind == Kind::None)
        return;
    DeleteAllColumns();
    InsertColumns(kind);
    // FillMpx never inserts a row, so all rows of a uMPX must exist before the first refresh.
    if (kind == Kind::UMPX)
        for (int p = 0; p < kPhases; ++p)
            for (int i = 0; i < kCells; ++i)
                m_hCellItem[p][i] = m_UnitList->InsertItem(PhaseLabel(p, i), TVI_ROOT, TVI_LAST);
    RefreshUnits();
}

void CFormviewUnit::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (!gone || gone != m_pMachine)
        return;
    // Only a drive of the four models takes its place; any other leaves the view empty.
    SetMachine(next != gone && KindOf(next) != Kind::None ? next : nullptr);
}

void CFormviewUnit::RefreshUnits()
{
    if (!m_pMachine)
        return;
    IControlView* panel = shellviews::Control();
    if (!panel)
        return;
    CMachine* panelDrive = panel->GetMachine();
    const Kind kind = KindOf(m_pMachine);
    // With another drive on the panel, that drive's unit state is still kept up to date if it is a
    // VQ7400, and a VQ610 table goes on being filled. The tables of the other two models wait
    // until the panel shows their drive.
    if (m_pMachine != panelDrive) {
        if (!panelDrive)
            return;
        if (KindOf(panelDrive) == Kind::VQ7400)
            UpdatePanelUnitState(panelDrive);
        if (kind == Kind::VQ610 || kind == Kind::VQ610Rectifier)
            FillVq610();
        return;
    }
    switch (kind) {
    case Kind::VQ7400:
        UpdatePanelUnitState(panelDrive);
        FillVq7400();
        break;
    case Kind::VQ610:
    case Kind::VQ610Rectifier: FillVq610(); break;
    case Kind::UMPX: FillMpx(); break;
    case Kind::None: break;
    }
}

void CFormviewUnit::UpdatePanelUnitState(CMachine* drive)
{
    IControlView* panel = shellviews::Control();
    if (!panel)
        return;
    const QString text = monitorkit::Vq7400UnitStateText(*drive);
    // Written, and so repainted, only when it changes: the drive answers every second.
    if (panel->LabelText(IControlView::kUnitStateLabel) != text)
        panel->SetLabelText(IControlView::kUnitStateLabel, text);
}

void CFormviewUnit::FillVq7400()
{
    CMachine* d = m_pMachine;
    std::uint16_t mask = 0;
    std::array<std::uint16_t, 3> flags{};
    std::uint16_t tables[4][36] = {};
    int conn = MACHINE_STATE_NEW;
    {
        // Everything is copied in one go, so that the mask, flags, tables and connection state fit
        // together, and the slower work on the table runs without the lock.
        std::lock_guard<std::recursive_mutex> guard(d->Lock());
        mask = d->unitTail;
        std::copy(std::begin(d->unitWords), std::end(d->unitWords), flags.begin());
        std::copy(&d->unitTables[0][0], &d->unitTables[0][0] + 4 * 36, &tables[0][0]);
        conn = d->GetConnState();
    }
    bool rowsNeeded = false;
    // The mask tells which cells have rows, so a changed mask means a new table.
    if (mask != m_wBuiltMask) {
        DeleteAllRows();
        DeleteAllColumns();
        InsertColumns(Kind::VQ7400);
        rowsNeeded = true;
        m_wBuiltMask = mask;
    }
    // The mask can be unchanged while the rows are gone, after a change of drive or after the
    // drive was offline; without this test the table would then stay empty.
    if (mask != 0 && m_UnitList->GetRowCount() == 0)
        rowsNeeded = true;
    // Checked after the mask, so m_wBuiltMask is already current; when the drive returns, the
    // empty table makes the rows come back.
    if (conn == MACHINE_STATE_DISCONNECTED || conn == MACHINE_STATE_WAITING) {
        DeleteAllRows();
        return;
    }
    const QString flagSet = Text("IDS_CFormviewUnit_str1");
    const QString flagClear = Text("IDS_CFormviewUnit_str11");
    for (int p = 0; p < kPhases; ++p)
        for (int i = 0; i < kCells; ++i) {
            // One mask serves all phases: 0x003F gives rows to cells 0 to 5 of each phase.
            if (!((mask >> i) & 1u))
                continue;
            if (rowsNeeded)
                m_hCellItem[p][i] = m_UnitList->InsertItem(PhaseLabel(p, i), TVI_ROOT, TVI_LAST);
            const HTREEITEM item = m_hCellItem[p][i];
            // The tables hold 12 words per phase, one phase after the other: phase 1, cell 2 is
            // word 14. The index does not close up for cells missing from the mask.
            const int k = 12 * p + i;
            SetCell(item, 1, ((flags[p] >> i) & 1u) ? flagSet : flagClear);
            SetCell(item, 2, CellFaultText(d, tables[kCellFault][k]));
            SetCell(item, 4, CellVersionText(tables[kCellVersion][k], false));
            SetCell(item, 3, CellVersionText(tables[kCellVersion][k], true));
            SetCell(item, 5, QString::number(tables[kCellValue][k]));
            SetCell(item, 6, TenthsText(tables[kCellTenths][k]));
        }
}

void CFormviewUnit::FillVq610()
{
    CMachine* d = m_pMachine;
    // The rows are inserted once per drive and then only rewritten; SetMachine clears the flag.
    if (!m_bRowsInserted) {
        for (int r = 0; r < kVq610Rows; ++r)
            m_hRowItem[r] = m_UnitList->InsertItem(Text("IDS_CFormviewUnit_str20").arg(r + 1), TVI_ROOT, TVI_LAST);
        m_bRowsInserted = true;
    }
    const QString celsius(QChar(0x2103));
    const int optionReg = d->IndexToAddress(19, 0);
    // The values are read one by one while the cells are written, so the lock covers the whole
    // loop. The mutex is recursive, so a call that locks it again on this thread does not block.
    std::lock_guard<std::recursive_mutex> guard(d->Lock());
    for (int r = 0; r < kVq610Rows; ++r) {
        const HTREEITEM item = m_hRowItem[r];
        // Each row owns ten values in a row of group 18: row 2 starts at index 20 and has its
        // state at 25. The values at offsets 4, 6 and 7 are not shown.
        const int i = 10 * r;
        SetCell(item, 1, d->ValueText(18, i) + QLatin1Char('A'));
        SetCell(item, 2, d->ValueText(18, i + 1) + QLatin1Char('V'));
        SetCell(item, 3, d->ValueText(18, i + 2) + celsius);
        SetCell(item, 4, d->ValueText(18, i + 3) + celsius);
        const int stateReg = d->IndexToAddress(18, i + 5);
        // The state is a number; the register at the start of group 19 supplies the option texts
        // that it is looked up in.
        SetCell(item, 5, d->OptionTextByAddress(optionReg, d->GetValueByAddress(stateReg)));
        SetCell(item, 6, d->ValueText(18, i + 8));
        SetCell(item, 7, d->ValueText(18, i + 9));
    }
}

void CFormviewUnit::FillMpx()
{
    CMachine* d = m_pMachine;
    std::uint16_t blocks[5][36] = {};
    {
        std::lock_guard<std::recursive_mutex> guard(d->Lock());
        // Copies the five blocks of 36 words as one run of 180, which needs both arrays to have
        // the same layout.
        std::copy(&d->umpxUnitBlocks[0][0], &d->umpxUnitBlocks[0][0] + 5 * 36, &blocks[0][0]);
    }
    // Indexed by the state word itself, so the order of the keys fixes the meaning of states 0 to
    // 4; a new state needs a key here and a higher limit in column 5.
    const char* const stateKeys[5] = {"IDS_CFormviewUnit_str2", "IDS_CFormviewUnit_str27", "IDS_CViewControl_str31",
                                      "IDS_CFormviewUnit_str28", "IDS_CFormviewUnit_str29"};
    for (int column = 1; column <= 5; ++column)
        for (int i = 0; i < kCells; ++i)
            for (int p = 0; p < kPhases; ++p) {
                const HTREEITEM item = m_hCellItem[p][i];
                const int k = 12 * p + i;
                switch (column) {
                case 1: SetCell(item, 1, CodeText(blocks[kModuleCode][k])); break;
                case 2: SetCell(item, 2, TenthsText(blocks[kModuleTenthsA][k])); break;
                case 3: SetCell(item, 3, TenthsText(blocks[kModuleTenthsB][k])); break;
                case 4: SetCell(item, 4, ModuleVersionText(blocks[kModuleVersion][k])); break;
                case 5:
                    // A state the view does not know leaves the cell as it was.
                    if (blocks[kModuleState][k] < 5)
                        SetCell(item, 5, Text(stateKeys[blocks[kModuleState][k]]));
                    break;
                }
            }
}
