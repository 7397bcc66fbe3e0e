// Container file: a 16-byte magic at the start and at the end framing a payload whose bytes are
// stored complemented. Every file the project store writes is such a container.
#pragma once

#include <filebase/KXFileBaseDefs.h>

#include <string>

class KXFILEBASE_API CFileBase {
public:
    static constexpr int MAGIC_SIZE = 16;
    static const char MAGIC[MAGIC_SIZE + 1]; // "KIVORA_PROJ_FILE", stored without terminator

    CFileBase();
    virtual ~CFileBase();
    CFileBase(const CFileBase&) = delete;
    CFileBase& operator=(const CFileBase&) = delete;

    // Opens or creates the container at path. The file is locked against other openers
    // (in this process or another) while it stays open.
    enErrorMessage OpenBaseFile(const std::string& path);
    void CloseBaseFile();
    // Writes length bytes at a payload offset; an offset beyond the payload lands at its end.
    // The caller's buffer is never changed. A failed write leaves the file as it was.
    enErrorMessage WriteBaseFile(const char* buffer, int offset, int length);
    enErrorMessage ReadBaseFile(char* buffer, int offset, int length);
    // Empties the payload (through a new file renamed over the old one).
    enErrorMessage ClearBaseFile();
    // Replaces the whole payload: written to a temporary file that is renamed over the old one,
    // so a crash leaves either the old or the new file.
    enErrorMessage ReplaceBaseFile(const char* payload, int length);
    enErrorMessage FlushBaseFile();
    int GetFileLength() const; // payload length while open, -1 otherwise
    // Copies the stored file byte for byte (through a temporary file) to path; refuses the file itself.
    enErrorMessage SaveAs(const std::string& path);
    bool IsOpen() const { return m_bOpen; }
    void SetIndex(int index) { m_nIndex = index; }
    int GetIndex() const { return m_bOpen ? m_nIndex : -1; }
    const std::string& GetBasePath() const { return m_strBasePath; }

protected:
    // Complements length bytes of buffer in place while the transform flag is set.
    void Change(char* buffer, int length) const;

private:
    enErrorMessage CreateEmpty(const std::string& path);

    bool m_bOpen = false;
    int32_t m_nLength = 0;
    bool m_bChange = true;
    int32_t m_nIndex = 0;
    int m_fd = -1;
    std::string m_strBasePath;
};
