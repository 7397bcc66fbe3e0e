/*
 * Keeps a drive's configuration in one container payload: a type text ended by a 0 byte, then
 * numbered blocks of 16-bit values, low byte first. Open loads the type into m_type, and the
 * length of that text fixes where every block starts, so reading and writing both compute their
 * offsets from it. The type has to be set before the blocks are saved, because a changed type
 * replaces the whole payload. Positions the payload does not reach yet read as 0xFFFF through
 * GetConfig.
 */
#include <filebase/ConfigFile.h>

#include <cstring>
#include <vector>

enErrorMessage CConfigFile::Open(const std::string& path)
{
    Close();
    const enErrorMessage opened = OpenBaseFile(path);
    if (opened != ERR_OK)
        return opened;
    const int length = GetFileLength();
    // A payload may be empty or shorter than the buffer, so only the bytes that exist are read, at
    // most TYPE_BUFFER.
    const int head = length <= 0 ? 0 : (length < TYPE_BUFFER ? length : TYPE_BUFFER);
    char buffer[TYPE_BUFFER] = {};
    if (head > 0 && ReadBaseFile(buffer, 0, head) != ERR_OK) {
        CloseBaseFile();
        return ERR_IO;
    }
    const void* zero = head > 0 ? memchr(buffer, 0, static_cast<unsigned>(head)) : nullptr;
    if (zero)
        m_type.assign(buffer, static_cast<const char*>(zero) - buffer);
    else if (head == TYPE_BUFFER)
        m_type.assign(buffer, TYPE_BUFFER - 1); // no 0 byte in the buffer: the text is cut at 127 bytes
    else
        m_type.clear(); // not even a complete type text yet
    return ERR_OK;
}

void CConfigFile::Close()
{
    CloseBaseFile();
    m_type.clear();
}

// Brings a text into the form Open reads back: it ends before the first 0 byte and takes at most
// 127 bytes. With a three-byte character at bytes 126 to 128, cut moves from 127 back to 126 and
// the character is dropped whole.
static std::string CutType(const std::string& text)
{
    std::string type = text.substr(0, text.find('\0'));
    if (type.size() > static_cast<size_t>(CConfigFile::TYPE_BUFFER - 1)) {
        size_t cut = CConfigFile::TYPE_BUFFER - 1;
        while (cut > 0 && (static_cast<unsigned char>(type[cut]) & 0xC0) == 0x80)
            --cut; // never split a UTF-8 sequence
        type.resize(cut);
    }
    return type;
}

bool CConfigFile::SetConfigType(const std::string& text)
{
    if (!IsOpen())
        return false;
    const std::string type = CutType(text);
    const int length = GetFileLength();
    // The length test matters for an empty type in an empty file: the texts match, but the closing
    // 0 byte is not there yet and must still be written.
    if (type == m_type && length >= static_cast<int>(type.size()) + 1)
        return true;
    std::string payload = type;
    payload.push_back('\0');
    // When the payload has content, the replacement holds nothing but the new type. The saved
    // blocks go with it, since their positions followed from the length of the old text.
    enErrorMessage result;
    if (length == 0)
        result = WriteBaseFile(payload.data(), 0, static_cast<int>(payload.size()));
    else
        result = ReplaceBaseFile(payload.data(), static_cast<int>(payload.size()));
    if (result != ERR_OK)
        return false;
    m_type = type;
    return true;
}

std::string CConfigFile::GetConfigType() const { return IsOpen() ? m_type : std::string(); }

int64_t CConfigFile::BlockOffset(int block) const
{
    // With the type "AB", block 0 starts at 3 and block 1 at 3 + BLOCK_BYTES. The 64-bit sum lets
    // callers check the range before narrowing to int.
    return static_cast<int64_t>(m_type.size()) + 1 + static_cast<int64_t>(BLOCK_BYTES) * block;
}

bool CConfigFile::SaveConfig(const unsigned short values[BLOCK_VALUES], int block)
{
    if (values == nullptr)
        return false;
    return SaveConfigBlocks(reinterpret_cast<const unsigned short(*)[BLOCK_VALUES]>(values), block, 1);
}

bool CConfigFile::SaveConfigBlocks(const unsigned short values[][BLOCK_VALUES], int first, int count)
{
    if (!IsOpen() || values == nullptr || first < 0 || count < 1)
        return false;
    const int64_t offset = BlockOffset(first);
    // Container positions are int, and the two magics around the payload need room as well.
    if (offset + int64_t(BLOCK_BYTES) * count > INT32_MAX - 2 * MAGIC_SIZE)
        return false;
    const int length = GetFileLength();
    std::string bytes;
    int start = static_cast<int>(offset);
    if (length < offset) {
        // The type text and the blocks before these are not all there: write them in the same
        // write, the type first, missing values as 0xFFFF (no value read from the drive).
        const int typeEnd = static_cast<int>(m_type.size()) + 1;
        // Example: in an empty file with an empty type, saving block 1 starts at 0 and writes the
        // 0 byte, BLOCK_BYTES bytes of 0xFF for block 0, then the values.
        start = length;
        if (length < typeEnd) {
            std::string typeBytes = m_type;
            typeBytes.push_back('\0');
            bytes.assign(typeBytes, static_cast<size_t>(length), std::string::npos);
        }
        bytes.append(static_cast<size_t>(offset - (length < typeEnd ? typeEnd : length)), '\xFF');
    }
    bytes.reserve(bytes.size() + static_cast<size_t>(BLOCK_BYTES) * count);
    for (int b = 0; b < count; ++b) {
        for (int i = 0; i < BLOCK_VALUES; ++i) {
            bytes.push_back(static_cast<char>(values[b][i] & 0xFF));
            bytes.push_back(static_cast<char>(values[b][i] >> 8));
        }
    }
    // One write and one flush for all of them.
    if (WriteBaseFile(bytes.data(), start, static_cast<int>(bytes.size())) != ERR_OK)
        return false;
    return true;
}

// Leaves values untouched when the block is not completely in the file or cannot be read, so the
// caller presets them.
void CConfigFile::getConfig(int block, unsigned short values[BLOCK_VALUES])
{
    if (!IsOpen() || values == nullptr)
        return;
    const int64_t offset = BlockOffset(block);
    if (offset < 0 || offset + BLOCK_BYTES > GetFileLength())
        return;
    unsigned char bytes[BLOCK_BYTES];
    if (ReadBaseFile(reinterpret_cast<char*>(bytes), static_cast<int>(offset), BLOCK_BYTES) != ERR_OK)
        return;
    for (int i = 0; i < BLOCK_VALUES; ++i)
        values[i] = static_cast<unsigned short>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

unsigned short CConfigFile::GetConfig(int block, int index)
{
    if (!IsOpen())
        return 0xFFFF;
    // The index simply counts on from the start of the block, computed in 64 bits so that large
    // arguments cannot wrap.
    const int64_t offset =
        static_cast<int64_t>(m_type.size()) + 1 + 2 * (static_cast<int64_t>(BLOCK_VALUES) * block + index);
    if (offset + 2 > GetFileLength())
        return 0xFFFF;
    if (offset < 0)
        return 0;
    unsigned char bytes[2];
    if (ReadBaseFile(reinterpret_cast<char*>(bytes), static_cast<int>(offset), 2) != ERR_OK)
        return 0xFFFF;
    return static_cast<unsigned short>(bytes[0] | bytes[1] << 8);
}
