// The report list of the oscilloscope's channel list: a table view over a model that keeps, for
// every row, the owner's item data (dwData) and a text and background colour per cell. It moves
// rows with all their cells, deletes rows with their records, changes check boxes only by mouse
// (a changed box selects its row alone), and turns a double click into a toggle of the signed and
// radix columns or the signal properties dialog of the row's channel. The selected row keeps its
// colour swatch (column 1) visible under the selection highlight.
//
// User interface thread only.
#pragma once

#include "OsciChannelSet.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a row carries besides its texts.
struct tagReportRowData {
    std::uint32_t dwData = 0;           // the owner's item data
    std::vector<COLORREF> arrTextColor; // per column
    std::vector<COLORREF> arrBackColor; // per column
};

// The row state bits of GetRowCount's filter (1: every row).
inline constexpr int REPORT_ROW_ALL = 1;
inline constexpr int REPORT_ROW_SELECTED = 0x02;
inline constexpr int REPORT_ROW_UNSELECTED = 0x04;
inline constexpr int REPORT_ROW_CHECKED = 0x08;
inline constexpr int REPORT_ROW_UNCHECKED = 0x10;
inline constexpr int REPORT_ROW_FOCUSED = 0x20;
inline constexpr int REPORT_ROW_UNFOCUSED = 0x40;

// A colour argument that stands for the list's own window colour.
inline constexpr COLORREF REPORT_DEFAULT_COLOUR = 0xFFFFFFFFu;

// The columns the double click toggles.
inline constexpr int REPORT_SIGNED_COLUMN = 13;
inline constexpr int REPORT_RADIX_COLUMN = 14;

// Who owns the list: the channel list bar.
class IReportCtrlOwner {
public:
    virtual ~IReportCtrlOwner() = default;
    // A toggle of column 13 (choice 0 signed, 1 unsigned) or 14 (0 decimal, 1 hexadecimal).
    virtual void ApplyChannelEdit(int column, int channel, int choice) = 0;
    // The signal properties dialog closed with OK for the channel of the row.
    virtual void RefreshRowColour(int row) = 0;
    // A row's check box changed: state images 1 (clear) or 2 (ticked); 0 for none.
    virtual void OnListItemChanged(int row, int oldState, int newState) = 0;
    virtual void RedrawPlot() = 0;
};

// Shows the signal properties dialog of channel `channel` modally; true when it closed with OK.
// The signal properties dialog installs itself here; without it a double click on the other
// columns does nothing.
using SignalPropertyHook = std::function<bool(QWidget* parent, int channel)>;
void SetSignalPropertyHook(SignalPropertyHook hook);

class CReportModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    struct tagColumn {
        QString text;
        int width = 0;
        Qt::Alignment align = Qt::AlignLeft;
    };
    struct tagRow {
        std::vector<QString> text;
        bool checked = false;
        std::unique_ptr<tagReportRowData> record;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int InsertColumn(int index, const tagColumn& column);
    int InsertRow(int row, const QString& text, std::uint32_t data);
    void RemoveRow(int row);
    int RemoveAll();
    void MoveRow(int from, int to);
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    void SetChecked(int row, bool on);
    bool IsChecked(int row) const;
    tagReportRowData* Record(int row) const;
    const tagColumn& Column(int column) const { return m_columns[static_cast<size_t>(column)]; }
    void CellsChanged(int row0, int col0, int row1, int col1);

signals:
    void CheckChanged(int row, int oldState, int newState);

private:
    std::vector<tagColumn> m_columns;
    std::vector<tagRow> m_rows;
};

class CReportCtrl : public QTableView {
    Q_OBJECT

public:
    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    void SetOwner(IReportCtrlOwner* owner) { m_pOwner = owner; }

    // A column at index (clamped to the end): its new index, -1 on failure. Every existing row gets
    // the default colour pair for it.
    int InsertColumn(int index, const QString& text, int width, Qt::Alignment align);
    int GetColumnCount() const { return m_model->columnCount(); }
    // A row at index (clamped to 0 .. row count) with its first cell's text and the item data;
    // its new index.
    int InsertRow(int row, const QString& text, std::uint32_t data = 0);
    bool SetRowData(int row, std::uint32_t data);
    // The row's item data; false (and 0) for a row that does not exist.
    bool GetRowData(int row, std::uint32_t* data) const;
    std::uint32_t GetRowData(int row) const;
    // Row and column each valid or out of range (-1): a cell, a row, a column or every cell.
    void SetCellBackColor(int row, int column, COLORREF colour, bool redraw);
    void SetCellTextColor(int row, int column, COLORREF colour, bool redraw);
    COLORREF GetCellBackColor(int row, int column) const;
    COLORREF GetCellTextColor(int row, int column) const;
    void SetRowCheck(int row, bool on);
    bool GetRowCheck(int row) const;
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // With selectNext, the row after it is selected first.
    void DeleteRow(int row, bool selectNext);
    int DeleteAllRows();
    // The moved row keeps its cells, record, check box, selection and focus; returns its new
    // index (its own for a target equal to it after clamping), -1 when from is not a row.
    int MoveRow(int from, int to);
    int MoveRowUp(int row, int n = 1) { return MoveRow(row, row - n); }
    int MoveRowDown(int row, int n = 1) { return MoveRow(row, row + n); }
    // REPORT_ROW_ALL: every row; otherwise the rows whose state holds every bit of filter.
    int GetRowCount(int filter = REPORT_ROW_ALL) const;
    int GetRowState(int row) const;
    // The first selected row, -1 without one.
    int GetFirstSelectedRow() const;
    void SelectRowAlone(int row);

    // The double click of a cell: toggles columns 13 and 14, opens the signal properties for
    // the other columns but 0. Nothing without a selected row.
    void OnDblClk(int row, int column);

    // The texts the two toggles flip between: [0] signed column "Y"/"N", [1] radix "10"/"16".
    static const char* const kToggleText[2][2];

    // The last toggle: its row, column, channel and choice.
    int m_nToggleRow = -1;
    int m_nToggleColumn = -1;
    int m_nToggleChannel = -1;
    int m_nToggleChoice = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    template <typename F>
    void WatchCheckBox(QMouseEvent* event, F&& base);
    void ForEachCell(int row, int column, const std::function<void(tagReportRowData&, int)>& apply);

    CReportModel* m_model = nullptr;
    IReportCtrlOwner* m_pOwner = nullptr;
};

// Paints the selected row's colour swatch over the selection highlight.
class CReportDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// COLORREF (0x00BBGGRR) to and from QColor.
QColor ReportColour(COLORREF colour);
COLORREF ReportColorRef(const QColor& colour);
