/*
 * Keeps the program's settings in atomics for quick reading and brings setting.ini into step when
 * one changes. LoadSoftSettings fills the cache, and needs the path set before it; from then on a
 * setter compares with the cache, writes the file, stores the value and, for link settings, tells
 * the queued tasks through the hook. The login password, the access code, the window entries and
 * the language skip the cache and go to the file on each call. The UDP raise and the oscilloscope
 * values live in memory only. One mutex guards the path and the hook.
 */
#include "SoftSettings.h"

#include "PasswordHash.h"
#include "ProfileFile.h"
#include "Utf8Text.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <string>

namespace {

namespace profile = kivora::profile;
namespace text = kivora::text;

const char kSetting[] = "Setting";
const char kWindow[] = "Window";
// Stands in for a missing key on reading, so an entry that holds this very text counts as missing
// too.
const char kNotFound[] = "Not Found";
const char kPasswordKey[] = "PALO";
const char kAccessCodeKey[] = "ACCESS-CODE";
constexpr std::size_t kReadSize = 1000;

constexpr int kDefaultTimeOut = 1000; // ms, the settings dialog's default
constexpr int kDefaultRetry = 1;

// Each cached setting is one word, written whole by the UI thread and read by any thread.
struct Cache {
    // Until LoadSoftSettings has run the getters return these zeros, not the defaults.
    std::atomic<int> comTimeOut{0};
    std::atomic<int> ethTimeOut{0};
    std::atomic<int> comRetry{0};
    std::atomic<int> ethRetry{0};
    std::atomic<bool> retryConnect{false};
    std::atomic<int> retryTime{0};
    std::atomic<int> saveTime{0};
    std::atomic<int> funcodeTime{0};
    std::atomic<bool> osciSet{false};
    // The oscilloscope's raise of the UDP link while drives stream: 0 when none is in force.
    std::atomic<int> ethTimeOutOverride{0};
    std::atomic<int> ethRetryOverride{0};
};

// The oscilloscope's values, kept in memory only.
struct OsciValues {
    // The high byte is blue, so 0xFF0000 is blue and not red. ResetOsciSettings reads the same
    // array, which keeps the start and reset values equal.
    static constexpr std::uint32_t kDefaultColours[5] = {0xFFFFFF, 0xE6E6E6, 0x000000, 0xFF0000, 0xC8C8C8};
    std::atomic<std::uint32_t> colours[5] = {kDefaultColours[0], kDefaultColours[1], kDefaultColours[2],
                                             kDefaultColours[3], kDefaultColours[4]};
    std::atomic<bool> autoSave{false};
    std::mutex folderLock;
    QString folder;
};

OsciValues& TheOsciValues()
{
    static OsciValues values;
    return values;
}

// A static inside a function is built on first use, with the language guarding against two threads
// building it at once, so the order in which source files are initialised does not matter.
Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// Guards PathRef and HookRef. It is not recursive, and FilePath takes it through
// GetSoftSettingsPath, so ReadRaw and WriteRaw must not be called while it is held.
std::mutex& StateMutex()
{
    static std::mutex m;
    return m;
}
// Hands out a bare reference: hold StateMutex for as long as it is used. The same goes for
// HookRef.
QString& PathRef()
{
    static QString path;
    return path;
}
SoftSettingsModifyTaskHook& HookRef()
{
    static SoftSettingsModifyTaskHook hook;
    return hook;
}

std::filesystem::path FilePath()
{
    // encodeName gives the 8-bit form that native file functions expect. The path is built anew
    // for each access, so a changed path takes effect at the next read or write.
    return std::filesystem::path(QFile::encodeName(GetSoftSettingsPath()).toStdString());
}

std::string ReadRaw(const char* section, const std::string& key, const std::string& def)
{
    return profile::GetPrivateProfileString(section, key, def, kReadSize, FilePath());
}

bool WriteRaw(const char* section, const std::string& key, const std::string& value)
{
    return profile::WritePrivateProfileString(section, key, value, FilePath());
}

// Copies the hook under the lock and calls the copy after releasing it, so the hook may itself use
// functions that take StateMutex, and replacing it meanwhile does not destroy the one running. The
// cast to 16 bits loses nothing because the callers pass values of at most 65535.
void CallHook(int what, int value, int serial)
{
    SoftSettingsModifyTaskHook hook;
    {
        std::lock_guard lock(StateMutex());
        hook = HookRef();
    }
    if (hook)
        hook(what, static_cast<std::uint16_t>(value), serial);
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The common path of the setters: unchanged values are not written, and a value counts only once
// the file holds it, so that the cache and the file never disagree.
bool SetInt(std::atomic<int>& slot, const char* key, int value)
{
    if (slot.load() == value)
        return true;
    if (!WriteRaw(kSetting, key, std::to_string(value)))
        return false;
    slot.store(value);
    return true;
}

// Follows the same order as SetInt. The texts must stay exactly these, because LoadSoftSettings
// compares with them letter for letter.
bool SetFlag(std::atomic<bool>& slot, const char* key, bool value)
{
    if (slot.load() == value)
        return true;
    if (!WriteRaw(kSetting, key, value ? "TRUE" : "FALSE"))
        return false;
    slot.store(value);
    return true;
}

// Refuses a value out of range before anything is touched, and calls the hook last, so a hook that
// asks the getter already sees the new value.
bool SetLink(std::atomic<int>& slot, const char* key, int value, int lo, int hi, int what, int serial)
{
    if (!InRange(value, lo, hi))
        return false;
    // SetInt also returns true for an unchanged value, so without this test the hook would run
    // although nothing changed.
    if (slot.load() == value)
        return true;
    if (!SetInt(slot, key, value))
        return false;
    CallHook(what, value, serial);
    return true;
}

// def replaces a missing key only; a key that is present goes to ProfileToInt whatever it holds.
// No range is checked here, that is up to the caller.
int ReadNumber(const char* key, const char* def)
{
    std::string v = ReadRaw(kSetting, key, kNotFound);
    if (v == kNotFound)
        v = def;
    return profile::ProfileToInt(v);
}

// Decodes UTF-8 into UTF-16 units, also taking surrogate code points encoded on their own, as
// complemented password units may have been stored that way. Other bad bytes become U+FFFD.
std::u16string LenientUtf16(std::string_view s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeAt(s, i, text::Form::Loose);
        text::AppendUtf16(out, d.cp);
        i += d.length;
    }
    return out;
}

// Each stored unit is the bitwise complement of a password unit: 'A', 0x0041, is kept as 0xFFBE.
// The cast back to char16_t is needed because ~ works on int and would give 0xFFFF0041, which
// equals no unit. Comparing the lengths first keeps the index valid in both texts.
bool MatchesLegacyPassword(const std::string& stored, const QString& password)
{
    const std::u16string units = LenientUtf16(stored);
    if (static_cast<qsizetype>(units.size()) != password.size())
        return false;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (static_cast<char16_t>(~units[i]) != password.at(static_cast<qsizetype>(i)).unicode())
            return false;
    return true;
}

} // namespace

// Values already cached stay as they are; only another LoadSoftSettings takes them from the new
// file.
void SetSoftSettingsPath(const QString& path)
{
    std::lock_guard lock(StateMutex());
    PathRef() = path;
}

QString GetSoftSettingsPath()
{
    std::lock_guard lock(StateMutex());
    return PathRef();
}

void SetSoftSettingsModifyTaskHook(SoftSettingsModifyTaskHook hook)
{
    std::lock_guard lock(StateMutex());
    HookRef() = std::move(hook);
}

void LoadSoftSettings()
{
    Cache& c = TheCache();
    // A time-out of 0 or a retry count of 0 makes the communication library refuse every request,
    // so no drive of that link could ever connect: such values read as the defaults instead.
    const int comTimeOut = ReadNumber("COM-TIME_OUT", "1000");
    const int ethTimeOut = ReadNumber("ETH-TIME_OUT", "1000");
    const int comRetry = ReadNumber("COM-RETRY", "1");
    const int ethRetry = ReadNumber("ETH-RETRY", "1");
    // A number read as 300 is kept, while 0 or 70000 becomes 1000. The file is not corrected, only
    // the cache.
    c.comTimeOut = InRange(comTimeOut, 1, 65535) ? comTimeOut : kDefaultTimeOut;
    c.ethTimeOut = InRange(ethTimeOut, 1, 65535) ? ethTimeOut : kDefaultTimeOut;
    c.comRetry = InRange(comRetry, 1, 255) ? comRetry : kDefaultRetry;
    c.ethRetry = InRange(ethRetry, 1, 255) ? ethRetry : kDefaultRetry;
    // The two flags lean opposite ways: reconnection is on unless the text is exactly "FALSE", so
    // a missing key turns it on, while OSCI-SET is off unless the text is exactly "TRUE".
    c.retryConnect = ReadRaw(kSetting, "RETRY-CONNECT", kNotFound) != "FALSE";
    // This number and the two after it are taken without a range check. The default of 300000 ms
    // is five minutes.
    c.retryTime = ReadNumber("RETRY-TIME", "300000");
    c.saveTime = ReadNumber("SAVE-TIME", "30");
    c.funcodeTime = ReadNumber("FUNCODE-TIME", "5");
    c.osciSet = ReadRaw(kSetting, "OSCI-SET", kNotFound) == "TRUE";
}

QString ReadSettingString(const QString& key)
{
    QString v = QString::fromStdString(ReadRaw(kSetting, key.toStdString(), kNotFound));
    v.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return v;
}

int GetComTimeOut() { return TheCache().comTimeOut.load(); }
int GetEthTimeOut() { return TheCache().ethTimeOut.load(); }
int GetComRetry() { return TheCache().comRetry.load(); }
int GetEthRetry() { return TheCache().ethRetry.load(); }
int GetRetryTime() { return TheCache().retryTime.load(); }
int GetSaveTime() { return TheCache().saveTime.load(); }
int GetFuncodeTime() { return TheCache().funcodeTime.load(); }
bool GetRetryConnect() { return TheCache().retryConnect.load(); }
bool GetOsciSetFlag() { return TheCache().osciSet.load(); }

bool SetComTimeOut(int ms)
{
    return SetLink(TheCache().comTimeOut, "COM-TIME_OUT", ms, 1, 65535, kModifyTaskTimeOut, 1);
}
bool SetEthTimeOut(int ms)
{
    // While a raise is in force the queued tasks keep it; they get the new setting when it ends.
    if (TheCache().ethTimeOutOverride.load() > 0)
        return InRange(ms, 1, 65535) && SetInt(TheCache().ethTimeOut, "ETH-TIME_OUT", ms);
    // With no raise in force the change goes to the queued UDP tasks at once. The branch above
    // repeats the range test because SetInt has none.
    return SetLink(TheCache().ethTimeOut, "ETH-TIME_OUT", ms, 1, 65535, kModifyTaskTimeOut, 0);
}
bool SetComRetry(int count) { return SetLink(TheCache().comRetry, "COM-RETRY", count, 1, 255, kModifyTaskRetry, 1); }
bool SetEthRetry(int count)
{
    // Looks at the retry slot of the raise, as SetEthTimeOut looks at the time-out slot.
    if (TheCache().ethRetryOverride.load() > 0)
        return InRange(count, 1, 255) && SetInt(TheCache().ethRetry, "ETH-RETRY", count);
    return SetLink(TheCache().ethRetry, "ETH-RETRY", count, 1, 255, kModifyTaskRetry, 0);
}

// Takes both values or neither. Both slots are set before the first hook call, and only a value
// that differs from the earlier raise is handed on: from none, 3000 and 3 give two calls, the same
// pair again gives none, and 3000 and 5 then gives one for the retries.
void SetEthLinkOverride(int ms, int retry)
{
    if (!InRange(ms, 1, 65535) || !InRange(retry, 1, 255))
        return;
    Cache& c = TheCache();
    const int oldMs = c.ethTimeOutOverride.exchange(ms);
    const int oldRetry = c.ethRetryOverride.exchange(retry);
    if (oldMs != ms)
        CallHook(kModifyTaskTimeOut, ms, 0);
    if (oldRetry != retry)
        CallHook(kModifyTaskRetry, retry, 0);
}

void ClearEthLinkOverride()
{
    Cache& c = TheCache();
    // Emptying the slots first lets the getters for new tasks return the settings before the
    // queued ones are told. A second call finds 0 and does nothing.
    const int oldMs = c.ethTimeOutOverride.exchange(0);
    const int oldRetry = c.ethRetryOverride.exchange(0);
    // Hands on the setting as it is now, not as it was when the raise began: if it went from 1000
    // to 2000 meanwhile, the tasks get 2000.
    if (oldMs > 0)
        CallHook(kModifyTaskTimeOut, c.ethTimeOut.load(), 0);
    if (oldRetry > 0)
        CallHook(kModifyTaskRetry, c.ethRetry.load(), 0);
}

// Looking at the time-out alone is enough, since SetEthLinkOverride and ClearEthLinkOverride
// change both slots together.
bool HasEthLinkOverride() { return TheCache().ethTimeOutOverride.load() > 0; }

int GetEthTaskTimeOut()
{
    // 0 can mean "no raise" because SetEthLinkOverride accepts nothing below 1.
    const int o = TheCache().ethTimeOutOverride.load();
    return o > 0 ? o : GetEthTimeOut();
}

int GetEthTaskRetry()
{
    const int o = TheCache().ethRetryOverride.load();
    return o > 0 ? o : GetEthRetry();
}
// This setter and the next two store the number as given, without a range check, and call no hook.
bool SetRetryTime(int ms) { return SetInt(TheCache().retryTime, "RETRY-TIME", ms); }
bool SetSaveTime(int seconds) { return SetInt(TheCache().saveTime, "SAVE-TIME", seconds); }
bool SetFuncodeTime(int seconds) { return SetInt(TheCache().funcodeTime, "FUNCODE-TIME", seconds); }
bool SetRetryConnect(bool on) { return SetFlag(TheCache().retryConnect, "RETRY-CONNECT", on); }
bool SetOsciSetFlag(bool on) { return SetFlag(TheCache().osciSet, "OSCI-SET", on); }

QString ReadWindowSetting(const QString& key, const QString& def)
{
    return QString::fromStdString(ReadRaw(kWindow, key.toStdString(), def.toStdString()));
}

bool WriteWindowSetting(const QString& key, const QString& value)
{
    return WriteRaw(kWindow, key.toStdString(), value.toStdString());
}

bool WriteLanguageCode(const QString& code) { return WriteRaw(kSetting, "Language", code.toStdString()); }

bool IsLoginPasswordEmpty()
{
    // An absent key also reads as "", so the presence of the key is tested apart; otherwise a file
    // without it would skip the login.
    return profile::HasProfileKey(kSetting, kPasswordKey, FilePath()) && ReadRaw(kSetting, kPasswordKey, "").empty();
}

bool CheckLoginPassword(const QString& password)
{
    if (!profile::HasProfileKey(kSetting, kPasswordKey, FilePath()))
        return false;
    const std::string stored = ReadRaw(kSetting, kPasswordKey, "");
    if (stored.empty())
        return password.isEmpty();
    // Tested before the old form, so a well-formed hash is judged as a hash alone and never
    // compared as complemented text.
    if (kivora::settings::IsHashedSecret(stored))
        return kivora::settings::VerifySecret(stored, password.toStdString());
    // The old complemented form: accepted this once, then replaced by the hash.
    if (!MatchesLegacyPassword(stored, password))
        return false;
    // The result of this write does not decide the login: if it fails, the old form stays in the
    // file and the next successful login tries again.
    WriteLoginPassword(password);
    return true;
}

bool WriteLoginPassword(const QString& password)
{
    if (password.size() > kMaxLoginPasswordLength)
        return false;
    // An empty password is stored as an empty value and not as a hash, because
    // IsLoginPasswordEmpty and CheckLoginPassword recognise it by that.
    if (password.isEmpty())
        return WriteRaw(kSetting, kPasswordKey, "");
    const auto hash = kivora::settings::HashSecret(password.toStdString(), kivora::settings::StoredSecretIterations());
    // Without a hash nothing is written, so the former password stays in force.
    return hash && WriteRaw(kSetting, kPasswordKey, *hash);
}

// A key whose value is not a well-formed hash, such as a code typed into the file in plain digits,
// counts as no code.
bool HasAccessCode() { return kivora::settings::IsHashedSecret(ReadRaw(kSetting, kAccessCodeKey, "")); }

bool CheckAccessCode(const QString& code)
{
    // A missing key reads as "", which VerifySecret refuses as malformed, so no separate test for
    // presence is needed.
    const std::string stored = ReadRaw(kSetting, kAccessCodeKey, "");
    return kivora::settings::VerifySecret(stored, code.toStdString());
}

bool WriteAccessCode(const QString& code)
{
    if (code.size() != 5)
        return false;
    for (QChar ch : code)
        if (ch < u'0' || ch > u'9')
            return false;
    const auto hash = kivora::settings::HashSecret(code.toStdString(), kivora::settings::StoredSecretIterations());
    return hash && WriteRaw(kSetting, kAccessCodeKey, *hash);
}

std::uint32_t GetOsciColor1() { return TheOsciValues().colours[0].load(); }
std::uint32_t GetOsciColor2() { return TheOsciValues().colours[1].load(); }
std::uint32_t GetOsciColor3() { return TheOsciValues().colours[2].load(); }
std::uint32_t GetOsciColor4() { return TheOsciValues().colours[3].load(); }
std::uint32_t GetOsciColor5() { return TheOsciValues().colours[4].load(); }
void SetOsciColor1(std::uint32_t colour) { TheOsciValues().colours[0].store(colour); }
void SetOsciColor2(std::uint32_t colour) { TheOsciValues().colours[1].store(colour); }
void SetOsciColor3(std::uint32_t colour) { TheOsciValues().colours[2].store(colour); }
void SetOsciColor4(std::uint32_t colour) { TheOsciValues().colours[3].store(colour); }
void SetOsciColor5(std::uint32_t colour) { TheOsciValues().colours[4].store(colour); }
bool GetOsciAutoSave() { return TheOsciValues().autoSave.load(); }
void SetOsciAutoSave(bool on) { TheOsciValues().autoSave.store(on); }

QString GetOsciSavePath()
{
    OsciValues& v = TheOsciValues();
    // The copy to return is made while the lock is held, so the caller's string is independent of
    // a later SetOsciSavePath.
    std::lock_guard lock(v.folderLock);
    return v.folder;
}

void SetOsciSavePath(QString folder)
{
    OsciValues& v = TheOsciValues();
    std::lock_guard lock(v.folderLock);
    v.folder = std::move(folder);
}

// The values change one after the other, so a reader on another thread may briefly see new colours
// beside the old folder.
void ResetOsciSettings(const QString& projectFolder)
{
    OsciValues& v = TheOsciValues();
    for (int i = 0; i < 5; ++i)
        v.colours[i].store(OsciValues::kDefaultColours[i]);
    v.autoSave.store(false);
    // Goes through the setter, which takes folderLock itself; holding that lock here would block
    // for good, as it is not recursive.
    SetOsciSavePath(projectFolder);
}
