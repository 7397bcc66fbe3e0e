/*
 * Holds a grid of C strings as a row-major vector of pointers into heap blocks that the grid owns.
 * _setSize comes first, since it fixes the range that getString and _setString check; _setString
 * then copies each text through _store, which appends it to the last block. Stored texts do not
 * move, so a pointer from getString lasts until its block is freed. An overwritten text keeps its
 * bytes until then too.
 */
#include "StdStringArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr const char* kEmpty = "";
} // namespace

CStdStringArray::CStdStringArray() = default;

CStdStringArray::CStdStringArray(const CStdStringArray& other) { _copyFrom(other); }

CStdStringArray::CStdStringArray(CStdStringArray&& other) noexcept { _swap(other); }

CStdStringArray& CStdStringArray::operator=(const CStdStringArray& other)
{
    if (this != &other) {
        CStdStringArray copy(other);
        _swap(copy);
    }
    return *this;
}

CStdStringArray& CStdStringArray::operator=(CStdStringArray&& other) noexcept
{
    if (this != &other) {
        // Both swaps together leave `other` an empty 0 by 0 grid instead of handing it our old
        // cells.
        CStdStringArray dropped;
        _swap(dropped); // our old cells go with `dropped`
        _swap(other);
    }
    return *this;
}

CStdStringArray::~CStdStringArray() = default;

void CStdStringArray::_swap(CStdStringArray& other) noexcept
{
    m_cells.swap(other.m_cells);
    m_blocks.swap(other.m_blocks);
    std::swap(m_blockUsed, other.m_blockUsed);
    std::swap(m_blockSize, other.m_blockSize);
    std::swap(nCol, other.nCol);
    std::swap(nRow, other.nRow);
}

void CStdStringArray::_copyFrom(const CStdStringArray& other)
{
    nCol = other.nCol;
    nRow = other.nRow;
    m_cells.assign(other.m_cells.size(), nullptr);
    for (std::size_t i = 0; i < other.m_cells.size(); ++i) {
        if (const char* s = other.m_cells[i])
            m_cells[i] = _store(s, std::strlen(s));
    }
}

const char* CStdStringArray::getString(int col, int row) const
{
    if (col < 0 || row < 0 || col >= nCol || row >= nRow)
        return nullptr;
    const char* s =
        m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(nCol) + static_cast<std::size_t>(col)];
    // A cell that was never set reads as empty text, so null from this method means only an index
    // out of range.
    return s ? s : kEmpty;
}

bool CStdStringArray::_setSize(int cols, int rows)
{
    _clearBuffer();
    m_cells.clear();
    m_cells.shrink_to_fit();
    nCol = 0;
    nRow = 0;
    if (cols < 0 || rows < 0)
        return false;
    const std::size_t c = static_cast<std::size_t>(cols);
    const std::size_t r = static_cast<std::size_t>(rows);
    // Dividing instead of multiplying keeps the check itself from overflowing; c is tested first
    // so that zero columns never divide by zero.
    if (c != 0 && r > std::numeric_limits<std::size_t>::max() / sizeof(const char*) / c)
        return false;
    try {
        m_cells.assign(c * r, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    nCol = cols;
    nRow = rows;
    return true;
}

void CStdStringArray::_setString(const char* text, int col, int row)
{
    _setString(text, text ? std::strlen(text) : 0, col, row);
}

void CStdStringArray::_setString(const char* text, std::size_t length, int col, int row)
{
    if (col < 0 || row < 0 || col >= nCol || row >= nRow)
        return;
    const char* stored = _store(text ? text : kEmpty, text ? length : 0);
    if (!stored)
        return; // out of memory: the cell keeps its old text
    m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(nCol) + static_cast<std::size_t>(col)] = stored;
}

void CStdStringArray::_clearBuffer()
{
    // The cells point into the blocks, so they are nulled when the blocks go; the grid keeps its
    // size.
    std::fill(m_cells.begin(), m_cells.end(), nullptr);
    m_blocks.clear();
    m_blockUsed = 0;
    m_blockSize = 0;
}

const char* CStdStringArray::_store(const char* text, std::size_t length)
{
    const std::size_t need = length + 1;
    // m_blockUsed never exceeds m_blockSize, so the difference cannot wrap. A 5-byte text needs 6
    // bytes with its end mark and still fits when exactly 6 are left.
    if (m_blocks.empty() || m_blockSize - m_blockUsed < need) {
        // A text larger than a block gets a block of its own; the current block stays in use
        // when it still has more room than a fresh block would leave.
        const std::size_t size = need > kBlockSize ? need : kBlockSize;
        char* block = new (std::nothrow) char[size];
        if (!block)
            return nullptr;
        // Inserting before the last block keeps back() the block that m_blockUsed and m_blockSize
        // describe. With no block yet, the large one becomes the current block and is full at
        // once.
        if (need > kBlockSize && !m_blocks.empty()) {
            m_blocks.insert(m_blocks.end() - 1, std::unique_ptr<char[]>(block));
            std::memcpy(block, text, length);
            block[length] = '\0';
            return block;
        }
        m_blocks.emplace_back(block);
        m_blockSize = size;
        m_blockUsed = 0;
    }
    char* out = m_blocks.back().get() + m_blockUsed;
    std::memcpy(out, text, length);
    out[length] = '\0';
    m_blockUsed += need;
    return out;
}
