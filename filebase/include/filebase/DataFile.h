// Record file: a container whose payload is a sequence of records of up to 60 strings and
// 60 integers, held in memory in file order.
#pragma once

#include <filebase/FileBase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The up to 60 strings of a record. Most records hold none or one, and a day keeps up to 86,400
// records in memory, so only the strings up to the highest one written are held. Reading a string
// that was never written gives an empty text; writing one makes room for it.
class KXFILEBASE_API tagTextSlots {
public:
    static constexpr int MAX_COUNT = 60;

    std::string& operator[](int i)
    {
        if (i >= static_cast<int>(m_texts.size()))
            m_texts.resize(static_cast<size_t>(i) + 1);
        return m_texts[static_cast<size_t>(i)];
    }
    const std::string& operator[](int i) const
    {
        static const std::string empty;
        return i >= 0 && i < static_cast<int>(m_texts.size()) ? m_texts[static_cast<size_t>(i)] : empty;
    }
    // Strings held (the highest written plus one).
    int Held() const { return static_cast<int>(m_texts.size()); }

private:
    std::vector<std::string> m_texts;
};

// One record (the record file's operations call it a tip). A held record costs its integers,
// a small header and the strings it holds (about 290 bytes with none), not room for 60 strings.
struct KXFILEBASE_API tagValueInfo {
    static constexpr int MAX_COUNT = 60;

    // The counts and integers come first so that comparing records (a search of a whole day's
    // list for every unique add) reads one place of memory per record.
    int nStrCount = 0;              // strings in use, 0..60
    int nValCount = 8;              // integers in use, 0..60 (8 after construction)
    int32_t nValue[MAX_COUNT] = {}; // only the first nValCount count
    tagTextSlots strText;           // UTF-8; only the first nStrCount count

    // Equal counts, equal used integers and equal used strings (exact, case-sensitive).
    bool SameAs(const tagValueInfo& other) const;
};

// The records of a file in file order; the file owns them. Callers may change records in place.
using CValueInfoList = std::vector<std::unique_ptr<tagValueInfo>>;

class KXFILEBASE_API CDataFile {
public:
    CDataFile();
    ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Opens or creates the file; with clear set it is emptied, otherwise every record is loaded.
    // A payload that does not parse gives ERR_FORMAT and leaves the object closed and empty.
    enErrorMessage Open(const std::string& path, bool clear);
    // Opens the file (its frame checked) and holds none of its records, leaving the file as it
    // is: for a file whose records are not to be shown. Only ClearFile may then change the file.
    enErrorMessage OpenUnread(const std::string& path);
    void Close();
    // Rewrites the whole file from the list (through a temporary file). False when the file is not
    // open, a record cannot be encoded (bad counts, a string holding U+0000) or the write failed;
    // the file is then unchanged.
    bool Save();
    // Appends a copy of the record to the list and, with write set, to the file. False when the
    // record cannot be stored (counts outside 0..60, a string holding U+0000: nothing added) or,
    // with write set, when it could not be written (the record then stays in memory only).
    bool AddTip(const tagValueInfo& record, bool unique, bool write);
    // Index of the first record equal to record, as a walk from the start of the list finds it;
    // -1 when there is none.
    int Find(const tagValueInfo& record) const;
    // The non-const accessors hand out records (or the list) the caller may change at any later
    // time. From then on Find walks the list, until the file is closed, reopened or cleared; the
    // const accessors hand out nothing to change and keep the faster search.
    tagValueInfo* GetTip(int i);
    const tagValueInfo* GetTip(int i) const;
    int GetTipCount() const { return static_cast<int>(m_list.size()); }
    CValueInfoList* GetAllTip()
    {
        m_bHandedOut = true;
        return &m_list;
    }
    const CValueInfoList* GetAllTip() const { return &m_list; }
    // Removes record i and rewrites the file; an index outside the list changes nothing (true).
    bool DelTip(int i);
    // Empties the file and frees all records; false when the file could not be emptied.
    bool ClearFile();
    enErrorMessage SaveAs(const std::string& path) { return m_file.SaveAs(path); }
    void SetIndex(int index) { m_file.SetIndex(index); }
    int GetIndex() const { return m_file.GetIndex(); }
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& GetPath() const { return m_file.GetBasePath(); }

    // The byte form of one record (before the container complements it); false when the record
    // cannot be encoded.
    static bool EncodeTip(const tagValueInfo& record, std::string& out);
    // Parses a whole payload; false on a format error (out then holds nothing).
    static bool DecodeTips(std::string_view payload, CValueInfoList& out);

private:
    static uint64_t HashTip(const tagValueInfo& record);
    void RebuildIndex() const;

    CValueInfoList m_list;
    // Hash of each record to its list position: a unique add of the 86,400th state record of a day
    // does not compare against every record of the day. Every hit is checked against the record.
    // It is used only while nothing has been handed out for change: a record edited through a kept
    // pointer, or a list changed through a kept GetAllTip(), would leave it answering wrongly.
    mutable std::unordered_multimap<uint64_t, uint32_t> m_index;
    mutable bool m_bIndexStale = false;
    bool m_bHandedOut = false;
    CFileBase m_file;
};
