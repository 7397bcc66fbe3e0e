// A read-only view of one loaded database table: texts addressed by column and row, without
// the header row. The readers take their tables through it, so that they can be tested over
// grids built in memory.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class ITableGrid {
public:
    virtual ~ITableGrid() = default;
    virtual int GetRow() const = 0;
    virtual int GetCol() const = 0;
    // The cell's text; a cell outside the grid reads as an empty text.
    virtual QString Cell(int col, int row) const = 0;
};

// A grid held in memory; rows may be shorter than the column count.
class CMemoryGrid : public ITableGrid {
public:
    CMemoryGrid() = default;
    explicit CMemoryGrid(std::vector<QStringList> rows, int cols = -1) : m_rows(std::move(rows))
    {
        m_cols = cols;
        if (m_cols < 0) {
            m_cols = 0;
            for (const auto& r : m_rows)
                m_cols = std::max<int>(m_cols, static_cast<int>(r.size()));
        }
    }
    void AddRow(QStringList row)
    {
        m_cols = std::max<int>(m_cols, static_cast<int>(row.size()));
        m_rows.push_back(std::move(row));
    }
    int GetRow() const override { return static_cast<int>(m_rows.size()); }
    int GetCol() const override { return m_cols; }
    QString Cell(int col, int row) const override
    {
        if (row < 0 || row >= GetRow() || col < 0 || col >= m_cols)
            return QString();
        const QStringList& r = m_rows[static_cast<size_t>(row)];
        return col < r.size() ? r.at(col) : QString();
    }

private:
    std::vector<QStringList> m_rows;
    int m_cols = 0;
};
