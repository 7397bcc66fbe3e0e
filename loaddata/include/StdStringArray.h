#pragma once
// A grid of texts (UTF-8) addressed by column and row: the form in which the database loader hands
// over one table. Everyone but the loader reads grids only; reading never changes a grid, so any
// number of threads may read one grid at the same time.

#include <cstddef>
#include <memory>
#include <vector>

class CKXLoadData;

class CStdStringArray {
public:
    CStdStringArray();
    CStdStringArray(const CStdStringArray& other);
    CStdStringArray(CStdStringArray&& other) noexcept;
    CStdStringArray& operator=(const CStdStringArray& other);
    CStdStringArray& operator=(CStdStringArray&& other) noexcept;
    ~CStdStringArray();

    // The cell's text, 0-terminated UTF-8; a cell that was never set reads as "". Null when col is
    // outside 0..getCol()-1 or row outside 0..getRow()-1. The pointer stays valid until that cell is
    // set again or the grid is cleared, resized, assigned or destroyed.
    const char* getString(int col, int row) const;

    int getRow() const { return nRow; }
    int getCol() const { return nCol; }

protected:
    friend class CKXLoadData;

    // Drops all cells and sets the size. False (and a 0 x 0 grid) for a negative size or one that
    // cannot be held in memory.
    bool _setSize(int cols, int rows);
    // Outside the size: nothing changes.
    void _setString(const char* text, int col, int row);
    // Same as above for a text that is not 0-terminated.
    void _setString(const char* text, std::size_t length, int col, int row);
    // Drops all cells; the counts stay.
    void _clearBuffer();
    void _swap(CStdStringArray& other) noexcept;

private:
    // Cells are stored densely, one pointer per cell in row order, so that no two cells can share
    // a slot however large the table. The texts live in a pool of blocks that are never moved, so
    // setting one cell leaves the pointers of all other cells valid.
    const char* _store(const char* text, std::size_t length);
    void _copyFrom(const CStdStringArray& other);

    std::vector<const char*> m_cells;              // nullptr: never set
    std::vector<std::unique_ptr<char[]>> m_blocks; // text pool
    std::size_t m_blockUsed = 0;                   // bytes used in the last pool block
    std::size_t m_blockSize = 0;                   // size of the last pool block
    int nCol = 0;
    int nRow = 0;
};
