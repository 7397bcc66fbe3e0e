// The drive configuration file ("config.kxdb"): a container whose payload is a type text (UTF-8,
// 0-terminated, at most 127 bytes) followed by blocks of 100 unsigned 16-bit little-endian values.
// Block b, value i lies at L + 1 + 200 * b + 2 * i, L being the byte length of the type text.
#pragma once

#include <filebase/FileBase.h>

#include <string>

class KXFILEBASE_API CConfigFile : public CFileBase {
public:
    static constexpr int TYPE_BUFFER = 128;
    static constexpr int BLOCK_VALUES = 100;
    static constexpr int BLOCK_BYTES = 2 * BLOCK_VALUES;

    // Opens or creates the file and reads its type text, so that block offsets never depend on
    // whether GetConfigType was called.
    enErrorMessage Open(const std::string& path);
    void Close();

    // Stores the type text (cut to 127 bytes at a character boundary). A file that holds another
    // type is started afresh with the new type alone: its blocks belonged to another table.
    bool SetConfigType(const std::string& text);
    std::string GetConfigType() const;
    // Writes block; blocks missing before it are filled with 0xFFFF so it lands at its own offset.
    bool SaveConfig(const unsigned short values[BLOCK_VALUES], int block);
    // Writes count consecutive blocks from first in one write (the whole table of a drive at once).
    bool SaveConfigBlocks(const unsigned short values[][BLOCK_VALUES], int first, int count);
    void getConfig(int block, unsigned short values[BLOCK_VALUES]);
    unsigned short GetConfig(int block, int index);
    int GetConfigSize() const { return GetFileLength(); }
    enErrorMessage ConfigSaveAs(const std::string& path) { return SaveAs(path); }

private:
    int64_t BlockOffset(int block) const;
    std::string m_type; // the type buffer, without its 0 byte
};
