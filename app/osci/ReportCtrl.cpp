/*
 * Shows rows of text with a check box in the first column, each row carrying a record of one data
 * word and its cell colours. The model owns columns, rows and records and signals changes to them;
 * the control offers calls by row and column on top of it and passes check changes to its owner. A
 * double click either flips a two-state cell or opens the signal properties through a hook that is
 * set from outside. The low byte of a row's data word is its channel number, on which the double
 * click and the swatch drawing rely.
 */
#include "ReportCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int kRowDataRole = Qt::UserRole;

// One hook serves all report controls. As a local static it is created on first use, so it can be
// set at any moment of the program's start; until then it is empty, which OnDblClk tests.
SignalPropertyHook& PropertyHook()
{
    static SignalPropertyHook hook;
    return hook;
}

// The default colours are taken from the palette at the moment of the call and stored in the
// records as plain values, so rows that already exist do not follow a later palette change.
COLORREF WindowTextColour() { return ReportColorRef(QApplication::palette().color(QPalette::Text)); }
COLORREF WindowColour() { return ReportColorRef(QApplication::palette().color(QPalette::Base)); }

} // namespace

void SetSignalPropertyHook(SignalPropertyHook hook) { PropertyHook() = std::move(hook); }

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ReportColour(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The reverse of ReportColour; transparency is dropped.
COLORREF ReportColorRef(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
           (static_cast<COLORREF>(c.blue()) << 16);
}

// The first index picks the column, 0 for the signed and 1 for the radix column. The second is the
// choice that OnDblClk also hands to the owner, so reordering the texts changes the meaning of
// that number.
const char* const CReportCtrl::kToggleText[2][2] = {{"Y", "N"}, {"10", "16"}};

// --- model ----------------------------------------------------------------------------------

int CReportModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: Qt asks with a valid parent for the children of a cell, and there are none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const tagRow& r = m_rows[static_cast<size_t>(index.row())];
    const auto c = static_cast<size_t>(index.column());
    switch (role) {
    // A row may hold fewer texts than there are columns; the missing ones read as empty.
    case Qt::DisplayRole: return c < r.text.size() ? r.text[c] : QString();
    case Qt::CheckStateRole:
        // Returning a state is what makes Qt draw a check box, so the other columns must return
        // nothing.
        if (index.column() == 0)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Without a stored colour the empty value lets the view use its own.
        if (r.record && c < r.record->arrTextColor.size())
            return ReportColour(r.record->arrTextColor[c]);
        return {};
    case Qt::BackgroundRole:
        if (r.record && c < r.record->arrBackColor.size())
            return ReportColour(r.record->arrBackColor[c]);
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(m_columns[c].align | Qt::AlignVCenter);
    // Gives the delegate the data word through the model index, without access to the record.
    case kRowDataRole: return r.record ? r.record->dwData : 0u;
    default: return {};
    }
}

bool CReportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check state of the first column can be changed through the view.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant CReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].text;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[static_cast<size_t>(section)].align | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CReportModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

int CReportModel::InsertColumn(int index, const tagColumn& column)
{
    // Positions out of range are pulled in: -1 inserts at the front, a too large one appends.
    index = std::clamp(index, 0, columnCount());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, column);
    for (tagRow& r : m_rows) {
        // Each row gets an empty text and default colours at the same position, so texts and
        // colours stay aligned with the columns. Where a row's list is shorter, the new entry goes
        // to its end.
        r.text.insert(r.text.begin() + std::min<size_t>(static_cast<size_t>(index), r.text.size()), QString());
        if (r.record) {
            auto& text = r.record->arrTextColor;
            auto& back = r.record->arrBackColor;
            text.insert(text.begin() + std::min<size_t>(static_cast<size_t>(index), text.size()), WindowTextColour());
            back.insert(back.begin() + std::min<size_t>(static_cast<size_t>(index), back.size()), WindowColour());
        }
    }
    endInsertColumns();
    return index;
}

int CReportModel::InsertRow(int row, const QString& text, std::uint32_t data)
{
    row = std::clamp(row, 0, rowCount());
    tagRow r;
    // Sized to the columns first; without any column there is no cell for the text, and it is
    // dropped.
    r.text.resize(m_columns.size());
    if (!r.text.empty())
        r.text[0] = text;
    r.record = std::make_unique<tagReportRowData>();
    r.record->dwData = data;
    r.record->arrTextColor.assign(m_columns.size(), WindowTextColour());
    r.record->arrBackColor.assign(m_columns.size(), WindowColour());
    // The row is complete before the insertion is announced, so a view that reads it on the signal
    // finds text, data and colours in place.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

void CReportModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

int CReportModel::RemoveAll()
{
    // Counted before the clearing, for the return value.
    const int n = rowCount();
    beginResetModel();
    m_rows.clear();
    endResetModel();
    return n;
}

void CReportModel::MoveRow(int from, int to)
{
    // Qt counts the target before the row is taken out, so a move down needs one more: 1 to 3
    // passes 4, while 3 to 1 passes 1. The caller must give two different rows in range, as
    // CReportCtrl::MoveRow does; Qt refuses a move onto itself.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    tagRow r = std::move(m_rows[static_cast<size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    // After the erase, to is the final position. Moving row 1 to 3 in A B C D leaves A C D, and
    // inserting at 3 gives A C D B.
    m_rows.insert(m_rows.begin() + to, std::move(r));
    endMoveRows();
}

void CReportModel::SetText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    tagRow& r = m_rows[static_cast<size_t>(row)];
    if (r.text.size() < m_columns.size())
        r.text.resize(m_columns.size());
    // An equal text sends no signal, so writing the same value repeatedly costs no repaint.
    if (r.text[static_cast<size_t>(column)] == text)
        return;
    r.text[static_cast<size_t>(column)] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

QString CReportModel::Text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const tagRow& r = m_rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < r.text.size() ? r.text[static_cast<size_t>(column)] : QString();
}

void CReportModel::SetChecked(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    tagRow& r = m_rows[static_cast<size_t>(row)];
    // Setting the state a row already has ends here, so the owner hears only of real changes.
    if (r.checked == on)
        return;
    r.checked = on;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    // The states go out as old then new, with 1 for unchecked and 2 for checked: ticking a row
    // sends 1, 2. The stored state is already the new one when listeners run.
    emit CheckChanged(row, on ? 1 : 2, on ? 2 : 1);
}

bool CReportModel::IsChecked(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[static_cast<size_t>(row)].checked;
}

tagReportRowData* CReportModel::Record(int row) const
{
    // The row owns the record, so the pointer is good until that row is removed. Moving rows keeps
    // it valid, because only the owning pointer moves.
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].record.get() : nullptr;
}

void CReportModel::CellsChanged(int row0, int col0, int row1, int col1)
{
    // Must follow direct changes to a record, which the model cannot notice. The check avoids
    // building indexes in an empty table.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(row0, col0), index(row1, col1));
}

// --- view -----------------------------------------------------------------------------------

CReportCtrl::CReportCtrl(QWidget* parent) : QTableView(parent), m_model(new CReportModel(this))
{
    setModel(m_model);
    // A Qt view does not take ownership of its delegate, so the control is passed as its parent.
    setItemDelegate(new CReportDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false); // a column click never sorts
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_model, &CReportModel::CheckChanged, this, [this](int row, int oldState, int newState) {
        // The owner is looked up at each signal, so it may be set after construction or be absent.
        if (m_pOwner)
            m_pOwner->OnListItemChanged(row, oldState, newState);
    });
}

CReportCtrl::~CReportCtrl()
{
    // The rows go with their records before the window does; the owner hears nothing more.
    m_pOwner = nullptr;
    m_model->RemoveAll();
}

int CReportCtrl::InsertColumn(int index, const QString& text, int width, Qt::Alignment align)
{
    const int i = m_model->InsertColumn(index, {text, width, align});
    // The width can be set only once the column exists, and at the position the model really used,
    // which may differ from the one asked for.
    setColumnWidth(i, width);
    return i;
}

int CReportCtrl::InsertRow(int row, const QString& text, std::uint32_t data)
{
    return m_model->InsertRow(row, text, data);
}

bool CReportCtrl::SetRowData(int row, std::uint32_t data)
{
    tagReportRowData* r = m_model->Record(row);
    if (!r)
        return false;
    r->dwData = data;
    return true;
}

bool CReportCtrl::GetRowData(int row, std::uint32_t* data) const
{
    const tagReportRowData* r = m_model->Record(row);
    // A missing row writes 0 instead of leaving the caller's variable untouched; only the return
    // value tells it from a row whose data is 0.
    if (data)
        *data = r ? r->dwData : 0;
    return r != nullptr;
}

std::uint32_t CReportCtrl::GetRowData(int row) const
{
    std::uint32_t d = 0;
    GetRowData(row, &d);
    return d;
}

// Runs apply on one cell or a whole range: a row or column out of range stands for all of them.
// With 5 rows and 3 columns, row -1 and column 2 cover column 2 of rows 0 to 4. A row number that
// is too large widens the range in the same way, so callers must check it if they mean one row.
void CReportCtrl::ForEachCell(int row, int column, const std::function<void(tagReportRowData&, int)>& apply)
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    const bool rowOk = row >= 0 && row < rows;
    const bool columnOk = column >= 0 && column < columns;
    const int r0 = rowOk ? row : 0;
    const int r1 = rowOk ? row : rows - 1;
    const int c0 = columnOk ? column : 0;
    const int c1 = columnOk ? column : columns - 1;
    for (int r = r0; r <= r1; ++r) {
        tagReportRowData* d = m_model->Record(r);
        if (!d)
            continue;
        for (int c = c0; c <= c1; ++c)
            apply(*d, c);
    }
    // One signal covers the whole rectangle instead of one for each cell.
    if (rows > 0 && columns > 0)
        m_model->CellsChanged(r0, c0, r1, c1);
}

void CReportCtrl::SetCellBackColor(int row, int column, COLORREF colour, bool redraw)
{
    // The default marker is turned into the palette's colour here, so the record never holds the
    // marker itself.
    const COLORREF c = colour == REPORT_DEFAULT_COLOUR ? WindowColour() : colour;
    ForEachCell(row, column, [c](tagReportRowData& d, int k) {
        if (static_cast<size_t>(k) < d.arrBackColor.size())
            d.arrBackColor[static_cast<size_t>(k)] = c;
    });
    // Repaints before the call returns, instead of waiting for the event loop.
    if (redraw)
        viewport()->repaint();
}

void CReportCtrl::SetCellTextColor(int row, int column, COLORREF colour, bool redraw)
{
    const COLORREF c = colour == REPORT_DEFAULT_COLOUR ? WindowTextColour() : colour;
    ForEachCell(row, column, [c](tagReportRowData& d, int k) {
        if (static_cast<size_t>(k) < d.arrTextColor.size())
            d.arrTextColor[static_cast<size_t>(k)] = c;
    });
    if (redraw)
        viewport()->repaint();
}

COLORREF CReportCtrl::GetCellBackColor(int row, int column) const
{
    const tagReportRowData* d = m_model->Record(row);
    // A missing cell gives 0, which is also the value of black.
    return d && column >= 0 && static_cast<size_t>(column) < d->arrBackColor.size()
               ? d->arrBackColor[static_cast<size_t>(column)]
               : 0;
}

COLORREF CReportCtrl::GetCellTextColor(int row, int column) const
{
    const tagReportRowData* d = m_model->Record(row);
    return d && column >= 0 && static_cast<size_t>(column) < d->arrTextColor.size()
               ? d->arrTextColor[static_cast<size_t>(column)]
               : 0;
}

void CReportCtrl::SetRowCheck(int row, bool on) { m_model->SetChecked(row, on); }

bool CReportCtrl::GetRowCheck(int row) const { return m_model->IsChecked(row); }

void CReportCtrl::SetItemText(int row, int column, const QString& text) { m_model->SetText(row, column, text); }

QString CReportCtrl::GetItemText(int row, int column) const { return m_model->Text(row, column); }

void CReportCtrl::DeleteRow(int row, bool selectNext)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The next row is selected while its old number still holds. Deleting row 2 of 5 selects row
    // 3, which then moves up to 2. For the last row nothing is selected here.
    if (selectNext && row + 1 < m_model->rowCount())
        SelectRowAlone(row + 1);
    m_model->RemoveRow(row);
}

int CReportCtrl::DeleteAllRows()
{
    // Painting is held back until the table is empty.
    setUpdatesEnabled(false);
    const int n = m_model->RemoveAll();
    setUpdatesEnabled(true);
    return n;
}

int CReportCtrl::MoveRow(int from, int to)
{
    const int count = m_model->rowCount();
    if (count <= 0)
        return -1;
    // The target is pulled into range first, so moving the last row further down counts as no move
    // and returns its own number.
    to = std::clamp(to, 0, count - 1);
    if (to == from)
        return from;
    // A bad source cannot have equalled the clamped target above, so testing it here is early
    // enough for the model.
    if (from < 0 || from >= count)
        return -1;
    // The selection and the current index follow the row (Qt moves persistent indexes).
    m_model->MoveRow(from, to);
    return to;
}

int CReportCtrl::GetRowState(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return 0;
    const QItemSelectionModel* s = selectionModel();
    const bool selected = s && s->isRowSelected(row, QModelIndex());
    const bool focused = s && s->currentIndex().isValid() && s->currentIndex().row() == row;
    // One flag of each pair is set, so a caller can filter for unselected or unchecked rows too. A
    // missing row gives 0.
    return (selected ? REPORT_ROW_SELECTED : REPORT_ROW_UNSELECTED) |
           (m_model->IsChecked(row) ? REPORT_ROW_CHECKED : REPORT_ROW_UNCHECKED) |
           (focused ? REPORT_ROW_FOCUSED : REPORT_ROW_UNFOCUSED);
}

int CReportCtrl::GetRowCount(int filter) const
{
    const int count = m_model->rowCount();
    if (filter == REPORT_ROW_ALL)
        return count;
    int n = 0;
    // A row counts only if it has every flag of the filter: selected and checked together means
    // both, not either.
    for (int r = 0; r < count; ++r)
        if ((GetRowState(r) & filter) == filter)
            ++n;
    return n;
}

int CReportCtrl::GetFirstSelectedRow() const
{
    // Searches from the top, so with several rows selected the lowest number is returned, not the
    // one clicked last.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (selectionModel()->isRowSelected(r, QModelIndex()))
            return r;
    return -1;
}

void CReportCtrl::SelectRowAlone(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Replaces the old selection and moves the current index too, so the keyboard goes on from
    // this row.
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CReportCtrl::OnDblClk(int row, int column)
{
    if (GetFirstSelectedRow() < 0 || row < 0 || row >= m_model->rowCount())
        return;
    // Only the low byte counts: data 0x0103 means channel 3.
    const int channel = static_cast<int>(GetRowData(row) & 0xFF);
    if (column == REPORT_SIGNED_COLUMN || column == REPORT_RADIX_COLUMN) {
        const QString text = GetItemText(row, column);
        const int table = column == REPORT_SIGNED_COLUMN ? 0 : 1;
        // The choice is the text to show next. "N" gives 0, which is "Y", and anything else gives
        // 1, "N"; in the radix column "16" gives 0, which is "10", and anything else gives 1,
        // "16". An empty cell therefore becomes "N" or "16".
        const int choice = column == REPORT_SIGNED_COLUMN ? (text == QLatin1String("N") ? 0 : 1)
                                                          : (text == QLatin1String("16") ? 0 : 1);
        m_nToggleRow = row;
        m_nToggleColumn = column;
        m_nToggleChannel = channel;
        m_nToggleChoice = choice;
        // The cell shows the new text before the owner is told, so an owner that reads the cell
        // finds it up to date.
        SetItemText(row, column, QString::fromLatin1(kToggleText[table][choice]));
        if (m_pOwner)
            m_pOwner->ApplyChannelEdit(column, channel, choice);
        return;
    }
    // Column 0 holds the check box, so a double click there opens no properties.
    if (column <= 0 || column >= m_model->columnCount())
        return;
    const SignalPropertyHook& hook = PropertyHook();
    // The order matters: the hook runs even without an owner, and the refresh follows only when it
    // reports an accepted change.
    if (hook && hook(this, channel) && m_pOwner) {
        m_pOwner->RefreshRowColour(row);
        m_pOwner->RedrawPlot();
    }
}

void CReportCtrl::keyPressEvent(QKeyEvent* event)
{
    // Check boxes change only by mouse.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Runs the base handler and selects the row if its check state changed meanwhile. Comparing before
// and after finds a hit on the box without working out where it is drawn, whichever of the mouse
// events toggles it.
template <typename F>
void CReportCtrl::WatchCheckBox(QMouseEvent* event, F&& base)
{
    const int row = indexAt(event->position().toPoint()).row();
    const bool before = GetRowCheck(row);
    base();
    // The range is tested again because the check signal reaches the owner inside base, and the
    // rows may have changed there. Beside the rows the number is -1 and nothing is selected.
    if (row >= 0 && row < m_model->rowCount() && GetRowCheck(row) != before)
        SelectRowAlone(row);
}

void CReportCtrl::mousePressEvent(QMouseEvent* event)
{
    WatchCheckBox(event, [&] { QTableView::mousePressEvent(event); });
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    WatchCheckBox(event, [&] { QTableView::mouseReleaseEvent(event); });
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The cell is looked up before the base handler runs, so the double click acts on what was
    // under the mouse at that moment. OnDblClk tests the row range once more.
    const QModelIndex index = indexAt(event->position().toPoint());
    WatchCheckBox(event, [&] { QTableView::mouseDoubleClickEvent(event); });
    if (event->button() == Qt::LeftButton && index.isValid())
        OnDblClk(index.row(), index.column());
}

// --- delegate -------------------------------------------------------------------------------

void CReportDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The normal cell is painted first and the swatch then covers it whole, text and highlight
    // included.
    QStyledItemDelegate::paint(painter, option, index);
    // The selection highlight would hide the swatch of the selected row.
    if (index.column() == 1 && (option.state & QStyle::State_Selected)) {
        const int channel = static_cast<int>(index.data(kRowDataRole).toUInt() & 0xFF);
        // A byte can go up to 255, beyond the channel table, so the number is tested before the
        // lookup. The colour comes from the channel itself, not from the row's record.
        if (channel < OSCI_CHANNEL_COUNT)
            painter->fillRect(option.rect, ReportColour(GetOsciChannelSet()->aChannel[channel].crColor));
    }
}
