/*
 * Holds the records of one file as a list in memory and as bytes in a container. Open reads and
 * decodes the whole payload, AddTip appends a single record at the end, and DelTip rewrites
 * everything through Save. A hash index speeds up the search for equal records; it is built only
 * when Find needs it. Once a record has been handed out for changing, the index can no longer be
 * relied on, and Find walks the list until the file is closed or cleared.
 */
#include <filebase/DataFile.h>

#include <cstring>

bool tagValueInfo::SameAs(const tagValueInfo& other) const
{
    if (nValCount != other.nValCount || nStrCount != other.nStrCount)
        return false;
    // Counts outside the arrays never compare equal, which keeps the comparisons below within
    // bounds.
    if (nValCount < 0 || nValCount > MAX_COUNT || nStrCount < 0 || nStrCount > MAX_COUNT)
        return false;
    if (memcmp(nValue, other.nValue, sizeof(int32_t) * static_cast<size_t>(nValCount)) != 0)
        return false;
    for (int i = 0; i < nStrCount; ++i) {
        if (strText[i] != other.strText[i])
            return false;
    }
    return true;
}

static bool Storable(const tagValueInfo& r)
{
    if (r.nStrCount < 0 || r.nStrCount > tagValueInfo::MAX_COUNT || r.nValCount < 0 ||
        r.nValCount > tagValueInfo::MAX_COUNT)
        return false;
    // A 0 byte ends a string in the file: a string holding one would split the record.
    for (int i = 0; i < r.nStrCount; ++i) {
        if (r.strText[i].find('\0') != std::string::npos)
            return false;
    }
    return true;
}

// Appends one record to out: both counts in a byte each, the strings with a closing 0, then the
// values as four bytes, low byte first. One value 258 and the string "AB" give 01 01 41 42 00 02
// 01 00 00. A record that cannot be stored leaves out unchanged.
bool CDataFile::EncodeTip(const tagValueInfo& r, std::string& out)
{
    if (!Storable(r))
        return false;
    out.push_back(static_cast<char>(r.nValCount));
    out.push_back(static_cast<char>(r.nStrCount));
    for (int i = 0; i < r.nStrCount; ++i) {
        out.append(r.strText[i]);
        out.push_back('\0');
    }
    for (int i = 0; i < r.nValCount; ++i) {
        const uint32_t v = static_cast<uint32_t>(r.nValue[i]);
        const char le[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        out.append(le, 4);
    }
    return true;
}

// Reads records until the payload is used up; an empty payload gives an empty list. It is all or
// nothing: a record that is cut off or has too large a count returns false, and out keeps its old
// content.
bool CDataFile::DecodeTips(std::string_view payload, CValueInfoList& out)
{
    CValueInfoList parsed;
    size_t pos = 0;
    const size_t n = payload.size();
    while (pos < n) {
        if (n - pos < 2)
            return false;
        const int valCount = static_cast<unsigned char>(payload[pos]);
        const int strCount = static_cast<unsigned char>(payload[pos + 1]);
        pos += 2;
        if (valCount > tagValueInfo::MAX_COUNT || strCount > tagValueInfo::MAX_COUNT)
            return false;
        auto record = std::make_unique<tagValueInfo>();
        record->nValCount = valCount;
        record->nStrCount = strCount;
        for (int i = 0; i < strCount; ++i) {
            const size_t end = payload.find('\0', pos);
            if (end == std::string_view::npos)
                return false;
            record->strText[i].assign(payload.data() + pos, end - pos);
            pos = end + 1;
        }
        // pos never passes n, so the unsigned difference cannot wrap. The values are checked as a
        // whole before any is read.
        if (n - pos < 4u * static_cast<size_t>(valCount))
            return false;
        for (int i = 0; i < valCount; ++i) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(payload.data() + pos);
            record->nValue[i] =
                static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
            pos += 4;
        }
        parsed.push_back(std::move(record));
    }
    out = std::move(parsed);
    return true;
}

CDataFile::CDataFile() = default;

CDataFile::~CDataFile() { Close(); }

// Resets the list and both flags together with the file, so the object can be opened again.
// Pointers from GetTip end here.
void CDataFile::Close()
{
    m_file.CloseBaseFile();
    m_list.clear();
    m_index.clear();
    m_bIndexStale = false;
    m_bHandedOut = false;
}

// The hash only narrows the search, as Find confirms each hit with SameAs; a collision costs time
// but gives no wrong match. It has to depend only on what SameAs compares, or equal records would
// be missed.
uint64_t CDataFile::HashTip(const tagValueInfo& r)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    mix(static_cast<uint64_t>(r.nValCount) << 8 | static_cast<uint64_t>(r.nStrCount));
    for (int i = 0; i < r.nValCount && i < tagValueInfo::MAX_COUNT; ++i)
        mix(static_cast<uint32_t>(r.nValue[i]));
    for (int i = 0; i < r.nStrCount && i < tagValueInfo::MAX_COUNT; ++i)
        mix(std::hash<std::string>{}(r.strText[i]));
    return h;
}

// Stores positions in the list, so anything that shifts records must mark the index stale.
void CDataFile::RebuildIndex() const
{
    m_index.clear();
    m_index.reserve(m_list.size());
    for (size_t i = 0; i < m_list.size(); ++i)
        m_index.emplace(HashTip(*m_list[i]), static_cast<uint32_t>(i));
    m_bIndexStale = false;
}

enErrorMessage CDataFile::Open(const std::string& path, bool clear)
{
    Close();
    const enErrorMessage opened = m_file.OpenBaseFile(path);
    if (opened != ERR_OK)
        return opened;
    // Emptying comes before reading, so a file whose records cannot be decoded can still be
    // cleared.
    if (clear) {
        const enErrorMessage cleared = m_file.ClearBaseFile();
        if (cleared != ERR_OK)
            Close();
        return cleared;
    }
    std::string payload(static_cast<size_t>(m_file.GetFileLength()), '\0');
    const enErrorMessage read = m_file.ReadBaseFile(payload.data(), 0, static_cast<int>(payload.size()));
    if (read != ERR_OK) {
        Close();
        return read;
    }
    if (!DecodeTips(payload, m_list)) {
        Close();
        return ERR_FORMAT;
    }
    // Building the index is left to the first Find, so a file that is only looked at does not pay
    // for it.
    m_bIndexStale = true;
    return ERR_OK;
}

// Opens the file but leaves the list empty even when the file has records. A Save in this state
// would replace them with the list.
enErrorMessage CDataFile::OpenUnread(const std::string& path)
{
    Close();
    return m_file.OpenBaseFile(path);
}

bool CDataFile::Save()
{
    if (!m_file.IsOpen())
        return false;
    // All records are encoded before the file is touched, so one that cannot be stored leaves the
    // old content in place.
    std::string payload;
    for (const auto& record : m_list) {
        if (!EncodeTip(*record, payload))
            return false;
    }
    if (payload.size() > static_cast<size_t>(INT32_MAX - 2 * CFileBase::MAGIC_SIZE))
        return false;
    return m_file.ReplaceBaseFile(payload.data(), static_cast<int>(payload.size())) == ERR_OK;
}

// Adds a copy of the record. With unique set, an equal record already in the list means success
// without a second write. The list is extended before the file, so false from a failed write
// leaves the record in memory.
bool CDataFile::AddTip(const tagValueInfo& record, bool unique, bool write)
{
    if (!Storable(record))
        return false;
    if (unique && Find(record) >= 0)
        return true;
    auto copy = std::make_unique<tagValueInfo>();
    copy->nStrCount = record.nStrCount;
    copy->nValCount = record.nValCount;
    for (int i = 0; i < record.nStrCount; ++i)
        copy->strText[i] = record.strText[i];
    memcpy(copy->nValue, record.nValue, sizeof(int32_t) * static_cast<size_t>(record.nValCount));
    if (m_bHandedOut)
        m_bIndexStale = true; // not kept up while Find walks
    else if (!m_bIndexStale)
        m_index.emplace(HashTip(*copy), static_cast<uint32_t>(m_list.size()));
    m_list.push_back(std::move(copy));
    if (!write)
        return true;
    if (!m_file.IsOpen())
        return false; // kept in memory, but nothing reached the file
    std::string bytes;
    // Cannot fail here, as the same Storable test has already passed above.
    EncodeTip(record, bytes);
    return m_file.WriteBaseFile(bytes.data(), m_file.GetFileLength(), static_cast<int>(bytes.size())) == ERR_OK;
}

int CDataFile::Find(const tagValueInfo& record) const
{
    if (record.nValCount < 0 || record.nValCount > tagValueInfo::MAX_COUNT || record.nStrCount < 0 ||
        record.nStrCount > tagValueInfo::MAX_COUNT)
        return -1;
    if (m_bHandedOut) {
        // Records may have been changed, added or removed through what was handed out, unseen by
        // the index: only the walk itself gives its answer.
        for (size_t i = 0; i < m_list.size(); ++i) {
            if (m_list[i] && m_list[i]->SameAs(record))
                return static_cast<int>(i);
        }
        return -1;
    }
    if (m_bIndexStale)
        RebuildIndex();
    // Hits with the same hash come in no fixed order, so the lowest position is kept: for equal
    // records at 2 and 5 the answer is 2, as in the plain walk.
    int first = -1;
    const auto range = m_index.equal_range(HashTip(record));
    for (auto it = range.first; it != range.second; ++it) {
        const int i = static_cast<int>(it->second);
        if (it->second < m_list.size() && (first < 0 || i < first) && m_list[it->second]->SameAs(record))
            first = i;
    }
    return first;
}

tagValueInfo* CDataFile::GetTip(int i)
{
    if (i < 0 || i >= static_cast<int>(m_list.size()))
        return nullptr;
    // The caller may change the record through this pointer, which would make its stored hash
    // wrong. The const version hands out nothing changeable and leaves the flag alone.
    m_bHandedOut = true;
    return m_list[static_cast<size_t>(i)].get();
}

const tagValueInfo* CDataFile::GetTip(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_list.size()))
        return nullptr;
    return m_list[static_cast<size_t>(i)].get();
}

bool CDataFile::DelTip(int i)
{
    if (i < 0 || i >= static_cast<int>(m_list.size()))
        return true;
    m_list.erase(m_list.begin() + i);
    // Every record behind the deleted one moves down by one, so the stored positions no longer
    // fit.
    m_bIndexStale = true;
    return Save();
}

// Empties file and list together. Without an open file only the list is cleared, and that counts
// as success.
bool CDataFile::ClearFile()
{
    // A file that could not be emptied still holds its records: keep them in memory as well.
    if (m_file.IsOpen() && m_file.ClearBaseFile() != ERR_OK)
        return false;
    m_list.clear();
    m_index.clear();
    m_bIndexStale = false;
    m_bHandedOut = false; // what was handed out is gone
    return true;
}
