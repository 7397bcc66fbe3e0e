// The open project as a whole: the project file and one drive folder object per drive.
#pragma once

#include <filebase/ConverterFile.h>
#include <filebase/ProjectFile.h>

#include <memory>
#include <string>
#include <vector>

class KXFILEBASE_API CProjectAllFile : public CProjectFile {
public:
    explicit CProjectAllFile(KXTodayFunc today = nullptr);
    ~CProjectAllFile() override;

    // Opens the project file and every drive folder, then empties the day files of the days the
    // project was not open. A failed open changes nothing in the project file or the day files.
    enErrorMessage OpenProject(const std::string& path);
    // Creates an empty project "<folder>/<name>/<name>.kpj"; drive names the first drive, whose
    // stale folder of an earlier project is removed (the caller adds the drive next).
    enErrorMessage CreateProject(const std::string& folder, const std::string& name, const tagConverterInfo* drive);
    void CloseProject() override;
    enErrorMessage AddConverter(const tagConverterInfo* drive);
    // Removes the drive from the project file (saved at once) and deletes its folder.
    enErrorMessage DelConverter(const std::string& name);
    CConverterFile* FindConverterFile(const std::string& name);
    // Copies the project file to "<path>/<name>.kpj" (a trailing ".kpj" of path is cut), named
    // name in its header, and every drive folder beside it. The open project stays as it is.
    bool SaveAs(const std::string& path, const std::string& name);
    tagProjectSaveInfo GetInfo() const;
    void setMaxNum(const std::string& text);
    bool ModifyInfo(const tagConverterInfo* drive) { return ModifyConverterInfo(drive); }
    bool IsOpen() const { return CProjectFile::IsOpen(); }
    const std::string& GetProjectFolder() const { return m_strFolder; }
    // Damaged files found while opening the drive folders, moved aside under ".damaged" names.
    std::vector<std::string> GetDamagedFiles() const;
    int GetConverterFileCount() const { return static_cast<int>(m_files.size()); }

    // The most days the opening clean-up walks: every month and day has been visited by then.
    static constexpr int MAX_CLEAN_DAYS = 366;

protected:
    void ClearNotUsedFile(CConverterFile* file, int lastClose, int today);
    void DelAllConverterFile(const std::string& name);
    void CloseWithoutSaving();

private:
    std::string m_strFolder;
    std::vector<std::unique_ptr<CConverterFile>> m_files;
};

// Points at the main frame's project object while the main frame exists; the library never uses it.
extern KXFILEBASE_API CProjectAllFile* g_pProjectFile;
