/*
 * Builds a set of simulated drives from settings, opens their links and runs a text console on
 * them. ParseCommandLine and ParseSetupFile both feed ApplySetting, which fills one SimOptions;
 * Simulator::Start then loads the models, checks the drive values, creates the drives and finally
 * starts their RTU, TCP and UDP links. Execute splits a console line, checks it against a command
 * table and calls the chosen drive. The drives_ vector is the shared state: Start fills it, Stop
 * empties it, and a drive's number is its place there plus one.
 */
#include "Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace drivesim {
namespace {

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Accepts text only if the whole of it, blanks around it aside, is one integer from lo to hi;
// "12x" and "+5" fail. *out is untouched on failure. The bounds must fit T, because the value is
// cast after the range check.
template <typename T>
bool Number(const std::string& text, long long lo, long long hi, T* out)
{
    const std::string t = Trim(text);
    long long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < lo || v > hi)
        return false;
    *out = static_cast<T>(v);
    return true;
}

// Empty text gives no parts, and a trailing separator adds none: "a,b," gives two parts, while
// "a,,b" gives three with an empty one in the middle.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        out.push_back(cur);
    return out;
}

bool ParsePort(const std::string& v, uint16_t* port, std::string* error, const char* what)
{
    if (Number(v, 0, 65535, port))
        return true;
    *error = std::string(what) + " must be a port number 0..65535, not \"" + v + "\"";
    return false;
}

// One "key = value" setting shared by the set-up file and the command line.
bool ApplySetting(const std::string& key, const std::string& value, const std::string& baseDir, SimOptions* o,
                  std::string* error)
{
    if (key == "database") {
        // A relative folder in a set-up file is taken from that file's own folder. The command
        // line passes an empty baseDir, so there the path stays as typed.
        std::filesystem::path p(value);
        o->databaseFolder = p.is_relative() && !baseDir.empty() ? (std::filesystem::path(baseDir) / p).string() : value;
    } else if (key == "language") {
        // FindModelFile uses the language as a file-name prefix and splits the name at its first
        // underscore. An empty code would match the files of every language, and one with an
        // underscore would not fit that scheme.
        if (value.empty() || value.find_first_of("/\\_.") != std::string::npos) {
            *error = "language must be a language code such as EN or CN";
            return false;
        }
        o->language = value;
    } else if (key == "tcp-port") {
        return ParsePort(value, &o->tcpPort, error, "tcp-port");
    } else if (key == "udp-port") {
        return ParsePort(value, &o->udpPort, error, "udp-port");
    } else if (key == "osci-port") {
        return ParsePort(value, &o->osciPort, error, "osci-port");
    } else if (key == "drive") {
        DriveSetup d;
        // Drives are numbered from 1 in the order they are added, whether they come from a set-up
        // file or the command line.
        if (!ParseDriveLine(value, static_cast<int>(o->drives.size()) + 1, &d, error))
            return false;
        o->drives.push_back(d);
    } else if (key == "command") {
        o->startCommands.push_back(value);
    } else if (key == "links") {
        // The list replaces the current choice, so links not named are switched off, and a later
        // setting overrides an earlier one.
        o->rtu = o->tcp = o->udp = false;
        for (const std::string& l : Split(value, ',')) {
            const std::string t = Trim(l);
            if (t == "rtu")
                o->rtu = true;
            else if (t == "tcp")
                o->tcp = true;
            else if (t == "udp")
                o->udp = true;
            else {
                *error = "links takes rtu, tcp and udp, not \"" + t + "\"";
                return false;
            }
        }
    } else {
        *error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

} // namespace

// Addresses are kept in host byte order and swapped only at the socket functions, so 0x7F000002
// reads as 127.0.0.2. ParseIp is the inverse.
std::string IpText(uint32_t ip)
{
    char b[INET_ADDRSTRLEN] = {};
    in_addr a{htonl(ip)};
    inet_ntop(AF_INET, &a, b, sizeof b);
    return b;
}

bool ParseIp(const std::string& text, uint32_t* ip)
{
    in_addr a{};
    if (inet_pton(AF_INET, Trim(text).c_str(), &a) != 1)
        return false;
    *ip = ntohl(a.s_addr);
    return true;
}

// Parses "MODEL:VERSION,key=value,..." into a DriveSetup. *out is written only when the whole line
// is good. Commas separate the parts and there is no quoting, so a value cannot contain one.
bool ParseDriveLine(const std::string& text, int position, DriveSetup* out, std::string* error)
{
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.empty() || Trim(parts[0]).empty()) {
        *error = "a drive needs a model: MODEL[:VERSION][,key=value]...";
        return false;
    }
    DriveSetup d;
    const std::string head = Trim(parts[0]);
    const size_t colon = head.find(':');
    // Without a colon the whole head is the model and the version stays empty, which makes
    // LoadModel take the first version in the file.
    d.model = Trim(head.substr(0, colon));
    if (colon != std::string::npos)
        d.version = Trim(head.substr(colon + 1));
    d.ip = 0x7F000001u + static_cast<uint32_t>(position); // 127.0.0.2, .3, ...
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        const std::string key = Trim(parts[i].substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : Trim(parts[i].substr(eq + 1));
        // Lets stray commas pass, as in "M1,,station=2".
        if (key.empty())
            continue;
        // The named keys are tested before the test for a leading P, since "password" starts with
        // the same letter. Parameter values are kept as text, because converting them needs the
        // parameter's scale, which is known only once Start has loaded the model.
        bool ok = true;
        if (key == "name")
            d.name = value;
        else if (key == "station")
            ok = Number(value, 1, 247, &d.station);
        else if (key == "com")
            ok = Number(value, 1, 255, &d.com);
        else if (key == "password")
            ok = Number(value, 0, 65535, &d.password);
        else if (key == "type-code")
            ok = Number(value, 0, 65535, &d.typeCode);
        else if (key == "cabinets")
            ok = Number(value, 0, 255, &d.cabinets);
        else if (key == "ip") {
            // Simulated drives stay on this machine: loopback addresses only.
            ok = ParseIp(value, &d.ip) && (d.ip >> 24) == 127;
        } else if (key[0] == 'P' || key[0] == 'p')
            d.values.emplace_back(key, value);
        else {
            *error = "drive " + std::to_string(position) + ": unknown key \"" + key + "\"";
            return false;
        }
        if (!ok) {
            *error = "drive " + std::to_string(position) + ": bad " + key + " \"" + value + "\"" +
                     (key == "ip" ? " (a loopback address 127.x.x.x)" : "");
            return false;
        }
    }
    // The second drive, of model M1, is called "M1-2" unless it was given a name.
    if (d.name.empty())
        d.name = d.model + "-" + std::to_string(position);
    *out = d;
    return true;
}

// Applies the file line by line to *o, so on failure the settings of the lines before the bad one
// are already in place.
bool ParseSetupFile(const std::string& path, SimOptions* o, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the set-up file " + path;
        return false;
    }
    // Empty when the path has no folder part; ApplySetting then leaves a relative database path as
    // it is.
    const std::string base = std::filesystem::path(path).parent_path().string();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Only the first equals sign separates key and value, so "drive = M1,station=2" keeps
        // "M1,station=2" whole.
        const size_t eq = t.find('=');
        if (eq == std::string::npos) {
            *error = path + ":" + std::to_string(n) + ": expected key = value";
            return false;
        }
        // The message is collected separately so that the file name and line number can be put in
        // front of it.
        std::string e;
        if (!ApplySetting(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), base, o, &e)) {
            *error = path + ":" + std::to_string(n) + ": " + e;
            return false;
        }
    }
    return true;
}

std::string Usage()
{
    return "usage: drivesim [options]\n"
           "  --setup FILE        read a set-up file (drives and settings; see README.md)\n"
           "  --drive DRIVE        add a drive: MODEL[:VERSION][,name=N][,station=S][,ip=127.0.0.X]\n"
           "                      [,com=C][,password=W][,type-code=T][,cabinets=N][,Pgg.ii=VALUE]...\n"
           "  --database DIR      drive-type databases (default: Database beside the program)\n"
           "  --language CODE     database language (default EN)\n"
           "  --tcp-port N        Modbus-TCP port of every drive (default 1502, 0: any free)\n"
           "  --udp-port N        UDP data port of every drive (default 6000, 0: any free)\n"
           "  --osci-port N       port the oscilloscope stream goes to (default 6001, 0: client port + 1)\n"
           "  --links LIST        links to start: rtu,tcp,udp (default all)\n"
           "  --fault D:CODE      inject fault CODE into drive D (number or name) once running\n"
           "  --command TEXT      run a console command once running (repeatable)\n"
           "  --ready-file FILE   write where every drive listens to FILE once running\n"
           "  --no-stdin          do not read console commands (stop with SIGINT or SIGTERM)\n"
           "  --help              this text\n";
}

// Options take effect from left to right. A later single-valued setting overrides an earlier one,
// including one from a set-up file, while drives and commands add up.
bool ParseCommandLine(int argc, char** argv, SimOptions* o, bool* help, std::string* error)
{
    *help = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Ends parsing at once; arguments after it are not checked.
        if (a == "--help" || a == "-h") {
            *help = true;
            return true;
        }
        if (a == "--no-stdin")
            continue; // read by main
        static const char* known[] = {"--setup",    "--fault",    "--ready-file", "--database",
                                      "--language", "--tcp-port", "--udp-port",   "--osci-port",
                                      "--links",    "--drive",    "--command"};
        const std::string name = a.substr(0, a.find('='));
        // Checked before the value is fetched, so a mistyped last option is reported as unknown
        // and not as lacking a value.
        if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
            *error = "unknown option \"" + name + "\"";
            return false;
        }
        std::string value;
        // Both "--tcp-port=1502" and "--tcp-port 1502" are accepted. The first equals sign ends
        // the name, so "--drive=M1,station=2" keeps the rest intact.
        const size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like, even one that starts with dashes.
            value = argv[++i];
        } else {
            *error = "unexpected argument \"" + a + "\"";
            return false;
        }
        if (a == "--setup") {
            if (!ParseSetupFile(value, o, error))
                return false;
        } else if (a == "--fault") {
            // Splits at the last colon, so a drive name may contain colons itself.
            const size_t c = value.rfind(':');
            if (c == std::string::npos) {
                *error = "--fault takes DRIVE:CODE";
                return false;
            }
            // Turned into a console command, so it goes through the same checks as typed input.
            // The quoting keeps a name with blanks in one word: "pump 1:12" becomes fault "pump 1"
            // 12.
            o->startCommands.push_back("fault " + QuoteConsoleWord(value.substr(0, c)) + " " + value.substr(c + 1));
        } else if (a == "--ready-file") {
            o->readyFile = value;
        } else if (!ApplySetting(a.substr(2), value, "", o, error)) {
            return false;
        }
    }
    return true;
}

// ---- the set of drives ---------------------------------------------------------------------

bool Simulator::Start(const SimOptions& o, Clock* clock, std::string* error)
{
    // A second Start replaces the running set instead of adding to it.
    Stop();
    if (o.drives.empty()) {
        *error = "no drives: give --drive or a set-up file with drive lines";
        return false;
    }
    // Drives of the same model and version share one load of the database during this call.
    std::map<std::string, SimModel> models;
    for (size_t i = 0; i < o.drives.size(); ++i) {
        const DriveSetup& d = o.drives[i];
        // The separator keeps pairs apart that would otherwise join to the same text, such as "M1"
        // with "00" and "M10" with "0".
        const std::string key = d.model + "\n" + d.version;
        if (!models.count(key)) {
            SimModel m;
            if (!LoadModel(o.databaseFolder, o.language, d.model, d.version, &m, error)) {
                *error = "drive " + std::to_string(i + 1) + ": " + *error;
                Stop(); // nothing half-built stays behind
                return false;
            }
            models.emplace(key, std::move(m));
        }
        const SimModel& m = models.at(key);
        // A trial run over the values: raw is thrown away, but a wrong code or an unreadable value
        // stops the start with the drive's number in the message.
        for (const auto& [code, text] : d.values) {
            const Param* p = m.FindCode(code);
            uint16_t raw = 0;
            if (!p || !TextToRaw(text, p->scale, &raw)) {
                *error = "drive " + std::to_string(i + 1) + ": " +
                         (p ? "bad value \"" + text + "\" for " + code : "no parameter " + code + " in " + d.model);
                Stop(); // nothing half-built stays behind
                return false;
            }
        }
        // Comparing with the earlier drives is enough to find each clashing pair. With RTU alone
        // the addresses are not used, so equal ones are allowed.
        for (size_t j = 0; j < i; ++j)
            if (o.drives[j].ip == d.ip && (o.tcp || o.udp)) {
                *error = "drives " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " share the address " +
                         IpText(d.ip);
                Stop(); // nothing half-built stays behind
                return false;
            }
        auto e = std::make_unique<Entry>();
        e->drive = std::make_unique<SimDrive>(m, d, clock);
        drives_.push_back(std::move(e));
    }
    osciPort_ = o.osciPort;
    // Links start only after all drives have been built, so a bad model, value or address is
    // reported before any link is opened.
    for (size_t i = 0; i < drives_.size(); ++i) {
        Entry& e = *drives_[i];
        const DriveSetup& d = e.drive->Setup();
        std::string err;
        bool ok = true;
        // Each step runs only if those before it succeeded, so err holds the message of the first
        // link that failed.
        if (ok && o.rtu) {
            e.rtu = std::make_unique<RtuLink>();
            ok = e.rtu->Start(e.drive.get(), &err);
        }
        if (ok && o.tcp) {
            e.tcp = std::make_unique<TcpLink>();
            ok = e.tcp->Start(e.drive.get(), IpText(d.ip), o.tcpPort, &err);
        }
        if (ok && o.udp) {
            e.udp = std::make_unique<UdpLink>();
            ok = e.udp->Start(e.drive.get(), d.ip, o.udpPort, o.osciPort, &err);
        }
        if (!ok) {
            *error = "drive " + std::to_string(i + 1) + ": " + err;
            // Takes down the links already started for this drive and the earlier ones as well.
            Stop();
            return false;
        }
    }
    return true;
}

// Stops the links before the drives are destroyed, because Start gave each link a bare pointer to
// its drive. A link can be null when it was not asked for or when Start failed before reaching it.
// With no drives the call does nothing, so it can be repeated.
void Simulator::Stop()
{
    for (auto& e : drives_) {
        if (e->rtu)
            e->rtu->Stop();
        if (e->tcp)
            e->tcp->Stop();
        if (e->udp)
            e->udp->Stop();
    }
    drives_.clear();
}

// One line per drive. Ports are asked of the links and not taken from the options, where 0 means
// any free port.
std::string Simulator::Endpoints() const
{
    std::ostringstream s;
    for (size_t i = 0; i < drives_.size(); ++i) {
        const Entry& e = *drives_[i];
        const DriveSetup& d = e.drive->Setup();
        const SimModel& m = e.drive->Model();
        s << "drive " << i + 1 << " \"" << d.name << "\" " << m.row.machineName << " version " << m.version;
        if (e.rtu) {
            s << " | RTU " << e.rtu->SlavePath() << " station " << d.station;
            if (d.com)
                s << " (COM" << d.com << ")";
        }
        if (e.tcp)
            s << " | TCP " << IpText(d.ip) << ":" << e.tcp->Port() << " unit " << d.station;
        if (e.udp) {
            s << " | UDP " << IpText(d.ip) << ":" << e.udp->Port() << " stream to port ";
            // 0 means there is no fixed stream port and the client's own port decides.
            if (e.udp->OsciPort())
                s << e.udp->OsciPort();
            else
                s << "(client port + 1)";
        }
        s << "\n";
    }
    return s.str();
}

// Adds to the endpoint lines one NAME=path line for each drive that has both an RTU link and a COM
// number, so that a script can pick out the serial path.
std::string Simulator::ReadyText() const
{
    std::string t = Endpoints();
    for (const auto& e : drives_)
        if (e->rtu && e->drive->Setup().com)
            t += "KIVORA_COM" + std::to_string(e->drive->Setup().com) + "=" + e->rtu->SlavePath() + "\n";
    return t;
}

// Returns a zero-based index into drives_, or -1. A number from 1 to the drive count is taken as a
// position before names are tried, so with three drives "2" means the second one even if another
// is named "2", while "7" can only be a name.
int Simulator::Find(const std::string& which) const
{
    int n = 0;
    if (Number(which, 1, static_cast<long long>(drives_.size()), &n))
        return n - 1;
    // When names repeat, the first drive with that name wins.
    for (size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i]->drive->Setup().name == which)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The console's commands: name, what follows it, and how many words may follow.
struct ConsoleCommand {
    // Matched exactly, including case, against the first word of the line.
    const char* name;
    const char* args;
    // Counted without the command word itself.
    int minArgs, maxArgs;
    const char* otherArgs = nullptr; // a second form of the command, when it has one
};
// Execute checks names and word counts against this table before it acts. A new row also needs its
// own branch there: a command with a drive that no branch picks out ends in the final else and
// sends kCmdCoastStop.
constexpr ConsoleCommand kConsoleCommands[] = {
    {"list", "", 0, 0},
    {"status", "[D]", 0, 1},
    {"fault", "D CODE", 2, 2},
    {"alarm", "D CODE|clear", 2, 3, "D GROUP BIT"},
    {"reset", "D", 1, 1},
    {"run", "D [reverse]", 1, 2},
    {"jog", "D [reverse]", 1, 2},
    {"stop", "D", 1, 1},
    {"coast", "D", 1, 1},
    {"help", "", 0, 0},
    {"quit", "", 0, 0},
    {"exit", "", 0, 0},
    {"hold", "D ITEM VALUE|off", 3, 3},
    {"mute", "D [off]", 1, 2},
    {"lose", "D Pgg.ii|off", 2, 2},
};

std::string UsageOf(const ConsoleCommand& c) { return std::string(c.name) + (*c.args ? " " : "") + c.args; }
std::string OtherUsageOf(const ConsoleCommand& c)
{
    return c.otherArgs ? std::string(c.name) + " " + c.otherArgs : std::string();
}

const char* const kDriveHint =
    "D is a drive number (1, 2, ...) or name; quote a name that holds blanks: \"KV300 pump\"\n";

} // namespace

// Splits a line at blanks, with quotes to hold blanks inside a word. A quote counts only at the
// start of a word, so ab"c stays as it is, and there are no escapes. A pair of quotes with nothing
// between them gives an empty word.
bool SplitConsoleLine(const std::string& line, std::vector<std::string>* words, std::string* error)
{
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        // The cast is needed because isspace is undefined for negative char values, which bytes of
        // non-ASCII names can have.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"' || line[i] == '\'') {
            const char quote = line[i];
            const size_t close = line.find(quote, i + 1);
            if (close == std::string::npos) {
                *error = std::string("missing closing ") + quote;
                return false;
            }
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
            // Refuses text stuck to the closing quote, such as "pump"12, instead of guessing
            // whether one word or two were meant.
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                *error = std::string("a blank must follow the closing ") + quote;
                return false;
            }
        } else {
            const size_t endOfWord = std::find_if(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(),
                                                  [](char c) { return std::isspace(static_cast<unsigned char>(c)); }) -
                                     line.begin();
            word = line.substr(i, endOfWord - i);
            i = endOfWord;
        }
        words->push_back(word);
    }
    return true;
}

// Prepares a word for SplitConsoleLine. An empty word needs quotes or it would vanish from the
// line, and a word with a double quote in it is wrapped in single ones.
std::string QuoteConsoleWord(const std::string& word)
{
    const bool plain = !word.empty() && std::none_of(word.begin(), word.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'';
    });
    if (plain)
        return word;
    return word.find('"') == std::string::npos ? "\"" + word + "\"" : "'" + word + "'";
}

// Runs one console line and returns the reply text, with errors reported in the reply too. *quit
// becomes true only for quit and exit.
std::string Simulator::Execute(const std::string& line, bool* quit)
{
    *quit = false;
    std::vector<std::string> words;
    std::string error;
    if (!SplitConsoleLine(line, &words, &error))
        return error + "\n";
    if (words.empty())
        return "";
    const std::string& cmd = words[0];
    const auto known = std::find_if(std::begin(kConsoleCommands), std::end(kConsoleCommands),
                                    [&](const ConsoleCommand& c) { return cmd == c.name; });
    if (known == std::end(kConsoleCommands))
        return "unknown command \"" + cmd + "\" (help lists them)\n";
    // The range check that follows is what allows later branches to index words, for example
    // words[3] in hold, which demands exactly three arguments.
    const int argCount = static_cast<int>(words.size()) - 1;
    if (argCount < known->minArgs || argCount > known->maxArgs)
        return "usage: " + UsageOf(*known) + "\n" +
               (known->otherArgs ? "       " + OtherUsageOf(*known) + "\n" : std::string()) +
               (known->maxArgs > 0 ? kDriveHint : "");
    const std::string which = argCount > 0 ? words[1] : "";
    const std::string arg = argCount > 1 ? words[2] : "";
    // Commands that need no drive are answered before Find is called, since which is empty for
    // them.
    if (cmd == "help") {
        std::string text = "commands:";
        // The separator depends on the entry being the table's first, so a command left out of the
        // help text must not be moved to the top.
        for (const ConsoleCommand& c : kConsoleCommands)
            if (std::string(c.name) != "help" && std::string(c.name) != "exit")
                text += std::string(&c == kConsoleCommands ? " " : " | ") + UsageOf(c) +
                        (c.otherArgs ? " | " + OtherUsageOf(c) : std::string());
        return text + "\n" + kDriveHint;
    }
    if (cmd == "quit" || cmd == "exit") {
        *quit = true;
        return "";
    }
    if (cmd == "list")
        return Endpoints();
    if (cmd == "status" && argCount == 0) {
        std::string s;
        for (size_t i = 0; i < drives_.size(); ++i)
            s += "drive " + std::to_string(i + 1) + ": " + drives_[i]->drive->Describe() + "\n";
        return s;
    }
    // Any second word other than "reverse" is refused, so a misspelt one does not start the drive
    // forward.
    if ((cmd == "run" || cmd == "jog") && argCount == 2 && arg != "reverse")
        return "usage: " + UsageOf(*known) + "\n";
    const int i = Find(which);
    if (i < 0)
        return "no drive \"" + which + "\"\n" + kDriveHint;
    SimDrive& d = *drives_[i]->drive;
    const std::string who = "drive " + std::to_string(i + 1) + ": ";
    if (cmd == "status")
        return who + d.Describe() + "\n";
    if (cmd == "fault") {
        int code = 0;
        std::string msg;
        if (!Number(arg, 1, 65535, &code))
            return who + "fault needs a code 1..65535\n";
        // The drive's own message is shown either way; only the prefix tells success from refusal.
        return who + (d.InjectFault(code, &msg) ? "" : "refused: ") + msg + "\n";
    }
    if (cmd == "alarm") {
        int code = 0;
        std::string msg;
        // The number of words picks the form: three arguments are drive, group and bit, two are
        // drive and code or "clear".
        if (argCount == 3) {
            int group = 0, bit = 0;
            if (!Number(arg, 0, 99, &group) || !Number(words[3], 0, 15, &bit))
                return who + "alarm needs a group 0..99 and a bit 0..15\n";
            return who + (d.InjectAlarmBit(group, bit, &msg) ? "" : "refused: ") + msg + "\n";
        }
        if (arg == "clear") {
            d.ClearAlarms();
            return who + "alarms cleared\n";
        }
        if (!Number(arg, 1, 64, &code))
            return who + "alarm needs a code 1..64 or clear\n";
        return who + (d.InjectAlarm(code, &msg) ? "" : "refused: ") + msg + "\n";
    }
    if (cmd == "mute") {
        // The links stay open (socket, port, pseudo-terminal); the drive takes and answers
        // nothing, as a drive whose cable is pulled.
        if (argCount == 2 && arg != "off")
            return "usage: " + UsageOf(*known) + "\n";
        // One argument is "mute D" and mutes; the second can only be "off" by now and unmutes.
        d.SetMuted(argCount == 1);
        return who + (argCount == 1 ? "muted: answers nothing" : "answers again") + "\n";
    }
    if (cmd == "lose") {
        std::string msg;
        // The drive receives the word as typed, so both "off" and a parameter code are handled
        // there.
        return who + (d.LoseAnswers(arg, &msg) ? "" : "refused: ") + msg + "\n";
    }
    if (cmd == "hold") {
        int item = 0, value = 0;
        std::string msg;
        if (!Number(arg, 0, 199, &item))
            return who + "hold needs a status item 0..199\n";
        // Tested before the number is parsed, as "off" would fail that check.
        if (words[3] == "off")
            return who + (d.ReleaseStatus(item, &msg) ? "" : "refused: ") + msg + "\n";
        // A negative word is held as its 16-bit two's complement, as a signed item is sent.
        if (!Number(words[3], -32768, 65535, &value))
            return who + "hold needs a value -32768..65535 or off\n";
        // The cast wraps a negative value, so -1 is held as 65535.
        return who + (d.HoldStatus(item, static_cast<uint16_t>(value), &msg) ? "" : "refused: ") + msg + "\n";
    }
    // The commands still left differ only in the control word they send: reset, run, jog, stop and
    // coast.
    uint16_t word = 0;
    if (cmd == "reset")
        word = kCmdFaultReset;
    else if (cmd == "run")
        word = arg == "reverse" ? kCmdRunReverse : kCmdRunForward;
    else if (cmd == "jog")
        word = arg == "reverse" ? kCmdJogReverse : kCmdJogForward;
    else if (cmd == "stop")
        word = kCmdStop;
    else
        word = kCmdCoastStop;
    // On success the reply describes the drive after the command has been given; otherwise it
    // shows the returned code.
    const uint8_t rc = d.Command(word);
    return who + (rc == kOk ? d.Describe() : "refused with code " + std::to_string(rc)) + "\n";
}

} // namespace drivesim
