// The program settings kept in setting.ini beside the program.
//
// Section "Setting" holds the link time-outs and retries, reconnection, the recording interval, the
// parameter refresh period, the oscilloscope option, the login password, the factory access code
// and the language; section "Window" holds the tabs of the statistics pane. The numeric and flag
// settings are read once into a process-wide cache (LoadSoftSettings); getters return the cache,
// setters change cache and file together and hand link settings on to the queued tasks of the
// channel managers through the modify-task hook.
//
// Threads: getters may be called from any thread; everything else belongs to the UI thread.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// Where setting.ini is (the language handler's GetSettingIniPathName). Set once at start-up,
// before LoadSoftSettings.
void SetSoftSettingsPath(const QString& path);
QString GetSoftSettingsPath();

// What a link setter hands on to the channel registry: which field of every queued task to change
// (kModifyTaskTimeOut or kModifyTaskRetry, the values of the library's MODIFY_TIMEOUT and
// MODIFY_RETRY), the new value, and 1 for the serial managers or 0 for the UDP ones. The program
// wires it to CCommuAction::ModifyTask of the registry with an ACTION_ALL_TASK selection.
inline constexpr int kModifyTaskTimeOut = 2;
inline constexpr int kModifyTaskRetry = 3;
using SoftSettingsModifyTaskHook = std::function<void(int nWhat, std::uint16_t value, int serial)>;
void SetSoftSettingsModifyTaskHook(SoftSettingsModifyTaskHook hook);

// The hook that hands link settings to a channel registry: a selection of every queued task
// (nAction 0, ACTION_ALL_TASK; every other field 0) with the field to change, passed to
// registry.ModifyTask(action, value, serial). At start-up the program installs
//   SetSoftSettingsModifyTaskHook(MakeModifyTaskHook<tagUserAction>(g_CommuAction));
// The registry must outlive the hook (uninstall it with nullptr before the registry goes).
template <typename UserAction, typename Registry>
SoftSettingsModifyTaskHook MakeModifyTaskHook(Registry& registry)
{
    return [&registry](int nWhat, std::uint16_t value, int serial) {
        UserAction action{};
        action.nAction = 0;
        action.nList = 0;
        action.nWhat = nWhat;
        action.dwAddress = 0;
        action.nIDFrom = 0;
        action.nIDTo = 0;
        registry.ModifyTask(action, value, serial);
    };
}

// Fills the cache from the file. A missing numeric key takes its default; a time-out or retry
// count the communication library would refuse (missing, 0, out of range) reads as the default
// of the settings dialog (1000 ms) or one send.
void LoadSoftSettings();

// The value of key in section "Setting" ("Not Found" when missing, at most 1000 characters) with
// every backslash-n turned into a line break.
QString ReadSettingString(const QString& key);

int GetComTimeOut();  // ms, serial and Modbus-TCP requests
int GetEthTimeOut();  // ms, UDP requests
int GetComRetry();    // sends per serial request
int GetEthRetry();    // sends per UDP request
int GetRetryTime();   // ms between reconnect attempts
int GetSaveTime();    // s between recorded run states
int GetFuncodeTime(); // s of the Ethernet parameter refresh; negative: refresh off
bool GetRetryConnect();
bool GetOsciSetFlag();

// Each setter does nothing when the value equals the cached one; otherwise it writes the key and,
// once the file holds it, updates the cache and, for time-outs and retries, calls the modify-task
// hook. False when the value is refused (a time-out outside 1..65535 ms, a retry count outside
// 1..255) or the file could not be written; nothing changes then.
bool SetComTimeOut(int ms);
bool SetEthTimeOut(int ms);
bool SetComRetry(int count);
bool SetEthRetry(int count);
bool SetRetryTime(int ms);
bool SetSaveTime(int seconds);
bool SetFuncodeTime(int seconds);
bool SetRetryConnect(bool on);
bool SetOsciSetFlag(bool on);

// A raise of the UDP link's time-out and retries that the queued and new UDP tasks take while it
// is in force, and that never reaches the cache or setting.ini: the oscilloscope holds one while
// drives stream, so that a crash or a missed restore cannot leave the user's settings raised.
// Setting it hands the values to the queued UDP tasks (modify-task hook); clearing it hands them
// the settings again. SetEthTimeOut and SetEthRetry store the settings meanwhile, and the tasks
// take them when the raise ends. A time-out outside 1..65535 or a retry count outside 1..255 is
// ignored.
void SetEthLinkOverride(int ms, int retry);
void ClearEthLinkOverride();
bool HasEthLinkOverride();
// What a UDP task is given: the raise while one is in force, else the settings.
int GetEthTaskTimeOut();
int GetEthTaskRetry();

// The oscilloscope's display colours (COLORREF, 0x00BBGGRR), automatic recording and record
// folder. They live in memory only: each project keeps them in its oscilloscope colour file,
// which the oscilloscope reads and writes. At start the colours are white (plot), light grey
// (page), black (text), blue (frame) and grey (grid), recording is off and the folder is empty;
// ResetOsciSettings gives these values again, with the project's folder as the record folder.
// The record folder is read on the oscilloscope's stream thread while the user interface thread
// may set it: it is kept under a lock, the other values are atomic.
std::uint32_t GetOsciColor1(); // plot area
std::uint32_t GetOsciColor2(); // page around the plot
std::uint32_t GetOsciColor3(); // texts
std::uint32_t GetOsciColor4(); // plot frame and scale lines
std::uint32_t GetOsciColor5(); // grid lines
void SetOsciColor1(std::uint32_t colour);
void SetOsciColor2(std::uint32_t colour);
void SetOsciColor3(std::uint32_t colour);
void SetOsciColor4(std::uint32_t colour);
void SetOsciColor5(std::uint32_t colour);
bool GetOsciAutoSave();
void SetOsciAutoSave(bool on);
QString GetOsciSavePath();
void SetOsciSavePath(QString folder);
void ResetOsciSettings(const QString& projectFolder);

// Section "Window" (the statistics pane's tabs): at most 1000 characters.
QString ReadWindowSetting(const QString& key, const QString& def);
bool WriteWindowSetting(const QString& key, const QString& value);

// The language switch stores the chosen language code here.
bool WriteLanguageCode(const QString& code);

// Login password ("PALO"). Stored as a salted slow hash; empty means "no login"; a missing key
// counts as a password that nobody can type.
inline constexpr int kMaxLoginPasswordLength = 255; // UTF-16 units
bool IsLoginPasswordEmpty();                        // present and empty: start-up skips the login
bool CheckLoginPassword(const QString& password);   // a value of the old complemented form is
                                                    // accepted and then stored hashed
bool WriteLoginPassword(const QString& password);   // false: too long, or not stored

// Factory access code ("ACCESS-CODE"): five digits, stored hashed. Without the key the access
// mode is unavailable: no code is accepted.
bool HasAccessCode();
bool CheckAccessCode(const QString& code);
bool WriteAccessCode(const QString& code); // false: not five digits, or not stored

// A small value class the program exports beside the settings: a map from a number to a text.
// Nothing in the program reads it.
class CSoftConfig {
public:
    CSoftConfig() = default;
    explicit CSoftConfig(std::map<int, QString> data) : data_(std::move(data)) {}
    CSoftConfig(const CSoftConfig&) = default;
    CSoftConfig(CSoftConfig&&) noexcept = default;
    CSoftConfig& operator=(const CSoftConfig&) = default;
    CSoftConfig& operator=(CSoftConfig&&) noexcept = default;
    ~CSoftConfig() = default;

    std::map<int, QString> getConfigData() const { return data_; }

private:
    std::map<int, QString> data_;
};
