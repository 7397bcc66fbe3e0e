// The power cells of a drive built from many units (statistics tab 6), one table whose columns
// follow the drive's model:
//   VQ7400: a row per cell present (mask word 4306), phases A, B, C of up to 12 cells; 7 columns.
//   uMPX: 36 rows, phases A, B, C of 12 modules; 6 columns.
//   VQ610 and VQ610RECTIFIER: 6 rows of group-18 parameters; 8 columns.
// The refresh also keeps the control panel's unit-state text (label 1217) in step with a VQ7400
// panel drive. Rows and columns are built once and then rewritten in place. Everything runs on
// the user interface thread; the drive's words are read under its lock.
#pragma once

#include "ShellViews.h"
#include "TreeListDefs.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CMachine;
class CTreeListCtrl;

class CFormviewUnit : public QWidget, public IUnitView {
    Q_OBJECT

public:
    static constexpr int kListId = 123;
    static constexpr int kPhases = 3;
    static constexpr int kCells = 12;

    explicit CFormviewUnit(QWidget* parent = nullptr);
    ~CFormviewUnit() override;

    // --- what the main frame calls ---
    void SetMachine(CMachine* machine) override;
    void RefreshUnits() override;
    void SetBuiltMask(int mask) override { m_wBuiltMask = static_cast<std::uint16_t>(mask); }
    void SetRowsInserted(bool inserted) override { m_bRowsInserted = inserted; }
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // --- what the status tree calls ---
    CMachine* GetMachine() const { return m_pMachine; }
    // Empties the table (its columns stay): the VQ7400 shown went off line.
    void DeleteAllRows();

    // --- the cell texts ---
    // "X%d.%02d" of a VQ7400 version word: high (bits 8..11, 6..7) or low (bits 2..5, 0..1).
    static QString CellVersionText(std::uint16_t word, bool high);
    // "V%d.%02d.%d" of a uMPX module version word.
    static QString ModuleVersionText(std::uint16_t word);
    // A word in tenths with one decimal.
    static QString TenthsText(std::uint16_t word);
    // "0x%x" of a code word.
    static QString CodeText(std::uint16_t word);
    // The names of the ALARM rows 44 + b of the set bits b of a VQ7400 cell fault word, joined by
    // ";"; the no-fault text for 0.
    static QString CellFaultText(const CMachine* machine, std::uint16_t word);

    // --- for the program's tests ---
    CTreeListCtrl* List() const { return m_UnitList; }
    std::uint16_t BuiltMask() const { return m_wBuiltMask; }
    bool RowsInserted() const { return m_bRowsInserted; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Kind { None, VQ7400, UMPX, VQ610, VQ610Rectifier };

    static Kind KindOf(const CMachine* machine);
    void DeleteAllColumns();
    void InsertColumns(Kind kind);
    void UpdatePanelUnitState(CMachine* panelDrive);
    void FillVq7400();
    void FillVq610();
    void FillMpx();
    void SetCell(HTREEITEM item, int column, const QString& text);

    CTreeListCtrl* m_UnitList = nullptr;
    std::uint16_t m_wBuiltMask = 0;
    bool m_bRowsInserted = false;
    CMachine* m_pMachine = nullptr;
    std::array<std::array<HTREEITEM, kCells>, kPhases> m_hCellItem{};
    std::array<HTREEITEM, 6> m_hRowItem{};
};

// The view while it exists, else null.
CFormviewUnit* GetFormviewUnit();
