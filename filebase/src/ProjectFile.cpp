#include <filebase/ProjectFile.h>

#include "PosixFile.h"

#include <cstring>

namespace {

const std::string_view SEP_HEAD = "/*/";
const std::string_view SEP_DRIVE = "/&/";
const std::string_view SEP_FIELD = "/^/";

// Signed decimal as the C library's atoi reads it, but without locale and without overflow:
// leading blanks, an optional sign, digits up to the first other character; no digits give 0.
int32_t ParseInt(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int64_t value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i++] - '0');
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void CopyFields(tagConverterInfo& to, const tagConverterInfo& from) { to = from; }

// Reads the fields that follow one another in text from pos on, each ended by sep, and moves pos
// past the last one. False when a separator is missing.
template <size_t N>
bool SplitFields(std::string_view text, std::string_view sep, size_t& pos, std::string_view (&fields)[N])
{
    for (std::string_view& field : fields) {
        const size_t end = text.find(sep, pos);
        if (end == std::string_view::npos)
            return false;
        field = text.substr(pos, end - pos);
        pos = end + sep.size();
    }
    return true;
}

} // namespace

CProjectFile::CProjectFile(KXTodayFunc today) : m_today(std::move(today)) {}

CProjectFile::~CProjectFile() { CProjectFile::CloseProject(); }

void CProjectFile::SetTodaySource(KXTodayFunc today) { m_today = std::move(today); }

tagKXDate CProjectFile::Today() const { return m_today ? m_today() : KXLocalToday(); }

void CProjectFile::StringToChar(const std::string& text, char* out)
{
    if (out == nullptr)
        return;
    memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

void CProjectFile::CharToString(const char* in, std::string& out) { out = in ? std::string(in) : std::string(); }

bool CProjectFile::IsStorableText(std::string_view text)
{
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    std::string framed = "/";
    framed.append(text);
    framed.push_back('/');
    return framed.find(SEP_HEAD) == std::string::npos && framed.find(SEP_DRIVE) == std::string::npos &&
           framed.find(SEP_FIELD) == std::string::npos;
}

bool CProjectFile::IsStorableConverter(const tagConverterInfo& d)
{
    const unsigned char parity = static_cast<unsigned char>(d.cParity);
    return KXIsValidName(d.strName) && IsStorableText(d.strName) && IsStorableText(d.strModel) &&
           IsStorableText(d.strVersion) && IsStorableText(std::string_view(&d.cParity, 1)) && parity >= 0x20 &&
           parity != 0x7F;
}

std::string CProjectFile::BuildText(const tagProjectSaveInfo& info)
{
    std::string text;
    text.append(SEP_HEAD).append(info.strName).append(SEP_HEAD).append(info.strMaxNum).append(SEP_HEAD);
    text.append(std::to_string(info.nDate)).append(SEP_HEAD);
    text.append(std::to_string(info.nCount)).append(SEP_HEAD).append(SEP_DRIVE);
    for (int i = 0; i < info.nCount && i < MAX_CONVERTER; ++i) {
        const tagConverterInfo* d = info.pConverter[i];
        if (d == nullptr)
            continue;
        text.append(SEP_FIELD).append(d->strModel);
        text.append(SEP_FIELD).append(d->strVersion);
        text.append(SEP_FIELD).append(d->strName);
        for (int32_t v : {d->nCommType, d->dwIP, d->nDataPort, d->nOsciPort, d->nComPort, d->nStation, d->nBaud,
                          d->nDataBits, d->nStopBits})
            text.append(SEP_FIELD).append(std::to_string(v));
        text.append(SEP_FIELD).push_back(d->cParity);
        text.append(SEP_FIELD).append(SEP_DRIVE);
    }
    text.append(SEP_HEAD);
    return text;
}

bool CProjectFile::InitOneConverter(std::string_view segment, tagConverterInfo& out)
{
    if (segment.size() < 3)
        return false;
    size_t pos = 3; // the leading "/^/"
    std::string_view fields[13];
    if (!SplitFields(segment, SEP_FIELD, pos, fields))
        return false;
    tagConverterInfo d;
    d.strModel = fields[0];
    d.strVersion = fields[1];
    d.strName = fields[2];
    d.nCommType = ParseInt(fields[3]);
    d.dwIP = ParseInt(fields[4]);
    d.nDataPort = ParseInt(fields[5]);
    d.nOsciPort = ParseInt(fields[6]);
    d.nComPort = ParseInt(fields[7]);
    d.nStation = ParseInt(fields[8]);
    d.nBaud = ParseInt(fields[9]);
    d.nDataBits = ParseInt(fields[10]);
    d.nStopBits = ParseInt(fields[11]);
    d.cParity = fields[12].empty() ? '0' : fields[12][0];
    // Only the first byte of the field is kept: one that the text cannot hold on its own ("&"
    // read from "&n" would write "/^/&/^/" and split the record at the next save, losing the
    // drive) is read as "not chosen".
    if (!IsStorableText(std::string_view(&d.cParity, 1)))
        d.cParity = '0';
    out = std::move(d);
    return true;
}

int CProjectFile::InitAllConverter(std::string_view part)
{
    if (part.size() < 3)
        return 0;
    std::string_view rest = part.substr(3); // the leading "/&/"
    size_t start = 0;
    int stored = 0;
    while (start < rest.size()) {
        size_t end = rest.find(SEP_DRIVE, start + 1); // a record is at least one byte long
        if (end == std::string_view::npos)
            end = rest.size();
        tagConverterInfo d;
        if (InitOneConverter(rest.substr(start, end - start), d)) {
            if (stored >= MAX_CONVERTER)
                return -1; // more drives than a project holds: refuse rather than drop
            m_info.pConverter[stored++] = new tagConverterInfo(std::move(d));
        }
        start = end + SEP_DRIVE.size();
    }
    return stored;
}

bool CProjectFile::InitFileData(const std::string& payload)
{
    const std::string_view text = payload;
    if (text.size() < 3)
        return false;
    size_t pos = 3; // the leading "/*/", not compared
    std::string_view head[4];
    if (!SplitFields(text, SEP_HEAD, pos, head))
        return false;
    const size_t partEnd = text.find(SEP_HEAD, pos);
    if (partEnd == std::string_view::npos)
        return false;
    m_info.strName = head[0];
    m_info.strMaxNum = head[1];
    m_info.nDate = ParseInt(head[2]);
    const std::string_view part = text.substr(pos, partEnd - pos);
    const int count = InitAllConverter(part);
    if (count < 0)
        return false;
    // An empty drive list is a valid project, but drive records of which none parses are a
    // damaged file: opening it as an empty project would drop them at the next save.
    if (count == 0 && part.size() > SEP_DRIVE.size())
        return false;
    m_info.nCount = count; // the records found, not the number written in the header
    return true;
}

void CProjectFile::CloseWithoutSave()
{
    for (tagConverterInfo*& d : m_info.pConverter) {
        delete d;
        d = nullptr;
    }
    CloseBaseFile();
    m_info = tagProjectSaveInfo();
    m_strFilePath.clear();
}

void CProjectFile::CloseProject()
{
    if (CFileBase::IsOpen()) {
        m_info.nDate = KXPackDate(Today());
        Save();
    }
    CloseWithoutSave();
}

enErrorMessage CProjectFile::CreateProject(const std::string& folder, const std::string& name,
                                           const tagConverterInfo* /*drive*/)
{
    if (folder.empty() || name.empty())
        return ERR_PARAMETER;
    if (!KXIsValidName(name) || !IsStorableText(name) || name.size() > 251)
        return ERR_PARAMETER;
    CloseProject();
    std::string projectFolder = folder;
    if (projectFolder.back() != '/')
        projectFolder.push_back('/');
    projectFolder += name;
    if (!kxfb::MakeDir(projectFolder))
        return ERR_CREATE;
    const std::string path = projectFolder + "/" + name + ".kpj";
    const enErrorMessage opened = OpenBaseFile(path);
    if (opened != ERR_OK)
        return opened;
    m_info = tagProjectSaveInfo();
    m_info.strName = name;
    m_strFilePath = path;
    if (!Save()) {
        CloseWithoutSave();
        return ERR_SAVE;
    }
    return ERR_OK;
}

enErrorMessage CProjectFile::OpenProject(const std::string& path)
{
    CloseProject();
    const enErrorMessage opened = OpenBaseFile(path);
    if (opened != ERR_OK)
        return opened;
    std::string payload(static_cast<size_t>(GetFileLength()), '\0');
    if (ReadBaseFile(payload.data(), 0, static_cast<int>(payload.size())) != ERR_OK) {
        CloseWithoutSave();
        return ERR_OPEN;
    }
    if (!InitFileData(payload)) {
        CloseWithoutSave();
        return ERR_FORMAT;
    }
    m_strFilePath = path;
    return ERR_OK;
}

bool CProjectFile::Save()
{
    if (!CFileBase::IsOpen())
        return false;
    const std::string text = BuildText(m_info);
    return ReplaceBaseFile(text.data(), static_cast<int>(text.size())) == ERR_OK;
}

bool CProjectFile::AddConverter(const tagConverterInfo* drive)
{
    if (!CFileBase::IsOpen() || drive == nullptr || m_info.nCount >= MAX_CONVERTER || !IsStorableConverter(*drive))
        return false;
    m_info.pConverter[m_info.nCount++] = new tagConverterInfo(*drive);
    return Save();
}

bool CProjectFile::DelConverter(const std::string& name)
{
    for (int i = 0; i < m_info.nCount; ++i) {
        if (m_info.pConverter[i] && m_info.pConverter[i]->strName == name) {
            delete m_info.pConverter[i];
            for (int k = i; k + 1 < m_info.nCount; ++k)
                m_info.pConverter[k] = m_info.pConverter[k + 1];
            m_info.pConverter[--m_info.nCount] = nullptr;
            break;
        }
    }
    return true;
}

bool CProjectFile::ModifyConverterInfo(const tagConverterInfo* drive)
{
    if (drive == nullptr || !IsStorableConverter(*drive))
        return false;
    for (int i = 0; i < m_info.nCount; ++i) {
        if (m_info.pConverter[i] && m_info.pConverter[i]->strName == drive->strName) {
            const tagConverterInfo kept = *m_info.pConverter[i];
            CopyFields(*m_info.pConverter[i], *drive);
            if (Save())
                return true;
            // The file keeps the old record, and so does the header: a later save (the date
            // stamp of every close) must not write the refused one, and the drive list judges
            // clashes against what the project holds.
            *m_info.pConverter[i] = kept;
            return false;
        }
    }
    return false;
}

bool CProjectFile::setMaxNameNum(const std::string& text)
{
    if (!CFileBase::IsOpen() || !IsStorableText(text))
        return false;
    m_info.strMaxNum = text;
    return Save();
}
