// The project file "<folder>/<name>/<name>.kpj": a container whose payload is the project header
// and one record per drive as a UTF-8 text with the separators "/*/", "/&/" and "/^/".
#pragma once

#include <filebase/FileBase.h>

#include <string>
#include <string_view>

// Link kinds of a drive record (the main program's codes, not the communication library's).
constexpr int COMM_TYPE_SERIAL = 0;
constexpr int COMM_TYPE_ETHERNET_UDP = 1;
constexpr int COMM_TYPE_UNSET = 3;
constexpr int COMM_TYPE_MODBUS_TCP = 4;

// One drive of a project.
struct KXFILEBASE_API tagConverterInfo {
    std::string strModel;   // drive model name
    std::string strVersion; // function-code version
    std::string strName;    // unique within the project; the name of the drive's folder
    int32_t nCommType = COMM_TYPE_UNSET;
    int32_t dwIP = -1;      // IPv4 address, first octet in the highest byte
    int32_t nDataPort = -1; // UDP data port or Modbus-TCP port
    int32_t nOsciPort = -1; // UDP oscilloscope port
    int32_t nComPort = -1;
    int32_t nStation = -1;
    int32_t nBaud = -1;
    int32_t nDataBits = -1;
    char cParity = '0'; // '0': not chosen
    int32_t nStopBits = -1;
};

constexpr int MAX_CONVERTER = 256;

// The project header.
struct KXFILEBASE_API tagProjectSaveInfo {
    std::string strName;
    std::string strMaxNum = "1"; // running number for naming new drives
    int32_t nCount = 0;
    int32_t nDate = 0; // date of the last close, packed; 0 when never closed
    tagConverterInfo* pConverter[MAX_CONVERTER] = {};
};

class KXFILEBASE_API CProjectFile : public CFileBase {
public:
    explicit CProjectFile(KXTodayFunc today = nullptr);
    ~CProjectFile() override;

    // Creates "<folder>/<name>/" when missing and in it "<name>.kpj" with an empty drive list.
    enErrorMessage CreateProject(const std::string& folder, const std::string& name, const tagConverterInfo* drive);
    enErrorMessage OpenProject(const std::string& path);
    // Stamps today's date, saves, frees the drives and closes.
    virtual void CloseProject();
    // Rewrites the whole text (through a temporary file); false when not open or not written.
    bool Save();
    bool SaveAs(const std::string& path) { return CFileBase::SaveAs(path) == ERR_OK; }
    // Appends a copy and saves; false when not open, full, the record is not storable or not saved.
    bool AddConverter(const tagConverterInfo* drive);
    // Removes the drive from the header only; true whether or not it was found.
    bool DelConverter(const std::string& name);
    // Copies all fields into the stored drive of the same name and saves.
    bool ModifyConverterInfo(const tagConverterInfo* drive);
    bool setMaxNameNum(const std::string& text);
    const tagProjectSaveInfo& GetInfo() const { return m_info; }
    const std::string& GetProjectFilePath() const { return m_strFilePath; }
    bool IsOpen() const { return CFileBase::IsOpen(); }
    void SetTodaySource(KXTodayFunc today);

    static void StringToChar(const std::string& text, char* out);
    static void CharToString(const char* in, std::string& out);

    // The payload text of a header, as stored.
    static std::string BuildText(const tagProjectSaveInfo& info);
    // A text that may stand between two separators: with a "/" on each side it holds none of
    // "/*/", "/&/", "/^/", and it holds no control character and no 0 byte.
    static bool IsStorableText(std::string_view text);
    // A drive record the file can hold and whose name can be a folder name.
    static bool IsStorableConverter(const tagConverterInfo& drive);

protected:
    bool InitFileData(const std::string& payload);
    int InitAllConverter(std::string_view part);
    static bool InitOneConverter(std::string_view segment, tagConverterInfo& out);
    // Frees the drives, closes the file and resets the header without writing anything.
    void CloseWithoutSave();
    tagKXDate Today() const;

    tagProjectSaveInfo m_info;
    std::string m_strFilePath;
    KXTodayFunc m_today;
};
