#include <filebase/ProjectAllFile.h>

#include "PosixFile.h"

CProjectAllFile* g_pProjectFile = nullptr;

namespace {

// A copied project file, opened only to carry the name it was saved under; its close date stays
// the original's, so that opening the copy keeps the history copied with it.
class CProjectCopy : public CProjectFile {
public:
    bool TakeName(const std::string& path, const std::string& name)
    {
        if (OpenProject(path) != ERR_OK)
            return false;
        m_info.strName = name;
        const bool saved = Save();
        CloseWithoutSave();
        return saved;
    }
};

} // namespace

CProjectAllFile::CProjectAllFile(KXTodayFunc today) : CProjectFile(std::move(today)) {}

CProjectAllFile::~CProjectAllFile() { CProjectAllFile::CloseProject(); }

void CProjectAllFile::CloseProject()
{
    CProjectFile::CloseProject();
    m_strFolder.clear();
    m_files.clear();
}

void CProjectAllFile::CloseWithoutSaving()
{
    CloseWithoutSave();
    m_strFolder.clear();
    m_files.clear();
}

enErrorMessage CProjectAllFile::OpenProject(const std::string& path)
{
    CloseProject();
    const enErrorMessage opened = CProjectFile::OpenProject(path);
    if (opened != ERR_OK)
        return opened;
    if (path.find('/') == std::string::npos) {
        CloseWithoutSaving();
        return ERR_FORMAT;
    }
    m_strFolder = kxfb::DirName(path);
    // Drive names become folder names: a record that names no proper child folder, or a name
    // twice, is a damaged project file.
    for (int i = 0; i < m_info.nCount; ++i) {
        const tagConverterInfo* d = m_info.pConverter[i];
        bool bad = d == nullptr || !KXIsValidName(d->strName);
        for (int k = 0; !bad && k < i; ++k)
            bad = m_info.pConverter[k]->strName == d->strName;
        if (bad) {
            CloseWithoutSaving();
            return ERR_FORMAT;
        }
    }
    KXEnsureFileLimit(m_info.nCount);
    for (int i = 0; i < m_info.nCount; ++i) {
        auto file = std::make_unique<CConverterFile>(m_today);
        const enErrorMessage result = file->Open(m_strFolder, m_info.pConverter[i]);
        if (result != ERR_OK) {
            CloseWithoutSaving();
            return result;
        }
        m_files.push_back(std::move(file));
    }
    // Only once every drive is open: a failed open empties nothing.
    const int today = KXPackDate(Today());
    for (auto& file : m_files)
        ClearNotUsedFile(file.get(), m_info.nDate, today);
    return ERR_OK;
}

void CProjectAllFile::ClearNotUsedFile(CConverterFile* file, int lastClose, int today)
{
    if (file == nullptr || lastClose == 0)
        return;
    const tagKXDate last = KXUnpackDate(lastClose);
    const tagKXDate now = KXUnpackDate(today);
    if (!KXIsValidDate(last) || !KXIsValidDate(now))
        return;
    const int64_t todayDays = KXDaysFromDate(now);
    int64_t first = KXDaysFromDate(last) + 1;
    // Beyond a year every month and day has been visited: walk only the last 366 days.
    if (todayDays - first > MAX_CLEAN_DAYS)
        first = todayDays - MAX_CLEAN_DAYS;
    for (int64_t day = first; day < todayDays; ++day) {
        const tagKXDate d = KXDateFromDays(day);
        for (int kind : {CConverterFile::KIND_STATE, CConverterFile::KIND_FAULT, CConverterFile::KIND_LOG}) {
            // Only files with records left from an earlier year: a file written on that very day
            // was recorded while the project was open after all (the program ended without closing
            // it, or this is a copy), and a missing or empty file has nothing to empty.
            if (file->HoldsOlderRecords(kind, d))
                file->Clear(kind, d.month, d.day);
        }
    }
}

enErrorMessage CProjectAllFile::CreateProject(const std::string& folder, const std::string& name,
                                              const tagConverterInfo* drive)
{
    if (drive && !KXIsValidName(drive->strName))
        return ERR_PARAMETER;
    CloseProject();
    const enErrorMessage created = CProjectFile::CreateProject(folder, name, drive);
    if (created != ERR_OK) {
        CloseProject();
        return created;
    }
    const std::string& path = GetProjectFilePath();
    if (path.find('/') == std::string::npos) {
        CloseProject();
        return ERR_FORMAT;
    }
    m_strFolder = kxfb::DirName(path);
    if (drive)
        DelAllConverterFile(drive->strName);
    return ERR_OK;
}

enErrorMessage CProjectAllFile::AddConverter(const tagConverterInfo* drive)
{
    if (drive == nullptr || !IsStorableConverter(*drive))
        return ERR_PARAMETER;
    if (!IsOpen() || FindConverterFile(drive->strName) != nullptr || m_info.nCount >= MAX_CONVERTER)
        return ERR_ADD_CONVERTER;
    for (int i = 0; i < m_info.nCount; ++i) {
        if (m_info.pConverter[i] && m_info.pConverter[i]->strName == drive->strName)
            return ERR_ADD_CONVERTER; // in the header from an add whose folder failed to open
    }
    DelAllConverterFile(drive->strName);
    const int count = m_info.nCount;
    if (!CProjectFile::AddConverter(drive)) {
        // Nothing reached the file: the header forgets the record too, or the next save would
        // write a drive whose add was reported as failed, and the header would list a drive
        // without a folder object.
        if (m_info.nCount > count)
            CProjectFile::DelConverter(drive->strName);
        return ERR_ADD_CONVERTER;
    }
    KXEnsureFileLimit(m_info.nCount);
    auto file = std::make_unique<CConverterFile>(m_today);
    const enErrorMessage opened = file->Open(m_strFolder, drive);
    if (opened != ERR_OK) {
        // A drive whose folder cannot be opened must not stay in the project file: every later
        // opening of the project would fail on it.
        CProjectFile::DelConverter(drive->strName);
        Save();
        return opened;
    }
    m_files.push_back(std::move(file));
    return ERR_OK;
}

enErrorMessage CProjectAllFile::DelConverter(const std::string& name)
{
    CConverterFile* file = FindConverterFile(name);
    if (file == nullptr)
        return ERR_NO_CONVERTER;
    if (m_files.size() == 1)
        return ERR_LAST_CONVERTER;
    // The project file forgets the drive before its folder goes, so the two never disagree.
    int position = -1;
    tagConverterInfo kept;
    for (int i = 0; i < m_info.nCount; ++i) {
        if (m_info.pConverter[i] && m_info.pConverter[i]->strName == name) {
            position = i;
            kept = *m_info.pConverter[i];
            break;
        }
    }
    CProjectFile::DelConverter(name);
    if (position >= 0 && !Save()) {
        for (int k = m_info.nCount; k > position; --k)
            m_info.pConverter[k] = m_info.pConverter[k - 1];
        m_info.pConverter[position] = new tagConverterInfo(kept);
        ++m_info.nCount;
        return ERR_SAVE;
    }
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->get() == file) {
            file->Close();
            m_files.erase(it);
            break;
        }
    }
    DelAllConverterFile(name);
    return ERR_OK;
}

CConverterFile* CProjectAllFile::FindConverterFile(const std::string& name)
{
    for (auto& file : m_files) {
        if (file->GetInfo().strName == name)
            return file.get();
    }
    return nullptr;
}

bool CProjectAllFile::SaveAs(const std::string& path, const std::string& name)
{
    if (!IsOpen() || path.empty() || !KXIsValidName(name))
        return false;
    std::string target = path;
    if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".kpj") == 0)
        target.resize(target.size() - 4);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (target.empty() || !kxfb::MakeDir(target))
        return false;
    const std::string copy = target + "/" + name + ".kpj";
    if (!CProjectFile::SaveAs(copy))
        return false;
    // The copy is the project of its own folder and file name.
    if (m_info.strName != name && (!IsStorableText(name) || !CProjectCopy().TakeName(copy, name)))
        return false;
    // Every drive is tried even after one fails; what was copied stays, and the open project is
    // left as it was.
    bool ok = true;
    for (auto& file : m_files)
        ok = file->SaveAs(target) && ok;
    return ok;
}

tagProjectSaveInfo CProjectAllFile::GetInfo() const { return m_info; }

void CProjectAllFile::setMaxNum(const std::string& text)
{
    if (IsOpen())
        setMaxNameNum(text);
}

std::vector<std::string> CProjectAllFile::GetDamagedFiles() const
{
    std::vector<std::string> all;
    for (const auto& file : m_files)
        all.insert(all.end(), file->GetDamagedFiles().begin(), file->GetDamagedFiles().end());
    return all;
}

void CProjectAllFile::DelAllConverterFile(const std::string& name)
{
    // Only a real child of the project folder, named by a checked name; links are removed, never followed.
    if (m_strFolder.empty() || !KXIsValidName(name))
        return;
    kxfb::DeleteChildFolder(m_strFolder, name);
}
