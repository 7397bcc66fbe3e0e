/*
 * Reads and rewrites a profile as a whole on each call: ReadAll loads the bytes, Parse splits them
 * into lines that keep their own text and ending, and FindSection and FindEntry walk that list. A
 * read takes its value from the entry found. A write alters or inserts a line, joins all lines
 * again and hands the text to ReplaceFile, which swaps it in with a rename. Nothing is cached
 * between calls. Writers hold one mutex across their whole cycle; readers take no lock, since the
 * rename leaves them either the old file or the new one.
 */
#include "ProfileFile.h"

#include "Utf8Text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivora::profile {
namespace {

constexpr std::string_view kBlanks = " \t";

// Returns a view into s, valid only as long as the text behind it; blanks alone give an empty
// view.
std::string_view Trim(std::string_view s)
{
    const auto b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// Folds only A to Z, so the result does not depend on the locale and the bytes of multi-byte
// characters must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// One line of the file, without its line ending, and how it reads.
struct Line {
    std::string text;
    std::string eol; // "\n", "\r\n" or "" for a last line without ending
    enum Kind { Other, Section, Entry } kind = Other;
    // Moving a Line can leave this view dangling, because a short string keeps its characters
    // inside the object itself.
    std::string_view name;  // section name or key (views into text)
    std::string_view value; // raw value after '=' (entries)
};

// Text and eol together hold every byte from start on, which lets a write put untouched lines back
// exactly. "a=1\r\nb" gives "a=1" with "\r\n", then "b" with an empty ending.
std::vector<Line> SplitLines(const std::string& content, std::size_t start)
{
    std::vector<Line> lines;
    std::size_t pos = start;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            std::size_t end = nl;
            // For an empty line the byte before the newline is not part of this line, or does not
            // exist at all, hence end > pos.
            if (end > pos && content[end - 1] == '\r')
                --end;
            line.text = content.substr(pos, end - pos);
            line.eol = content.substr(end, nl + 1 - end);
            pos = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    // Classify after the vector stopped moving, so that the views stay valid.
    for (auto& line : lines) {
        const std::string_view t = Trim(line.text);
        if (t.empty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            line.kind = Line::Section;
            // An unclosed header counts too: "[Window" and "[ Window ] x" both give the name
            // Window.
            line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        line.kind = Line::Entry;
        line.name = Trim(t.substr(0, eq));
        line.value = t.substr(eq + 1);
    }
    return lines;
}

// Blanks are trimmed outside the quotes only, so quoted text keeps its inner blanks. A lone quote
// is its own front and back; the size check leaves it in place.
std::string_view ValueOf(std::string_view raw)
{
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Parsed {
    std::string bom;
    std::vector<Line> lines;
};

// Has three outcomes: nullopt for a file that exists but cannot be read, an empty text with exists
// false for a missing one, and otherwise the content. A writer may create a missing file but must
// stop at an unreadable one, or it would replace the contents with a single entry.
std::optional<std::string> ReadAll(const std::filesystem::path& file, bool& exists)
{
    exists = false;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return std::string();
    exists = true;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit of ss, not of in, so it still counts as read.
    if (in.bad())
        return std::nullopt;
    return ss.str();
}

Parsed Parse(const std::string& content)
{
    Parsed p;
    std::size_t start = 0;
    // The mark is kept apart from the first line; left on it, a header there would not start with
    // '[' and its section would be lost.
    if (content.compare(0, kBom.size(), kBom) == 0) {
        p.bom = std::string(kBom);
        start = kBom.size();
    }
    p.lines = SplitLines(content, start);
    return p;
}

// Index of the first header of the section, and one past its last line.
bool FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t& head, std::size_t& end)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section && EqualNoCase(lines[i].name, section)) {
            head = i;
            end = i + 1;
            // A second header of the same name ends the section as well, so the keys below it are
            // not reached.
            while (end < lines.size() && lines[end].kind != Line::Section)
                ++end;
            return true;
        }
    }
    return false;
}

// The pointer leads into lines and holds only while that vector is neither changed nor destroyed.
const Line* FindEntry(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    std::size_t head = 0, end = 0;
    if (!FindSection(lines, section, head, end))
        return nullptr;
    for (std::size_t i = head + 1; i < end; ++i)
        if (lines[i].kind == Line::Entry && EqualNoCase(lines[i].name, key))
            return &lines[i];
    return nullptr;
}

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The length is given because a view built from the bare literal would end before the NUL and
    // never look for it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Writes content to a temporary file beside target and renames it over target.
bool ReplaceFile(const std::filesystem::path& target, const std::string& content, std::string* error)
{
    std::error_code ec;
    std::filesystem::path real = target;
    // Renaming onto a link would put a plain file in its place, so the link's target is replaced
    // instead. A link that leads nowhere is refused here.
    if (std::filesystem::is_symlink(target, ec)) {
        real = std::filesystem::canonical(target, ec);
        if (ec)
            return Fail(error, "cannot resolve " + target.string() + ": " + ec.message());
    }
    // mkstemp gives the file owner-only rights, so the old file's mode is carried over. A new file
    // gets 0666 less the mask, for example 0644 with mask 022.
    mode_t mode = 0;
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The temporary file lies in the target's own folder because rename does not work across file
    // systems.
    const auto dir = real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
    std::string tmpl = (dir / ("." + real.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return Fail(error, "cannot write " + target.string() + ": " + std::strerror(errno));
    const std::string tmp(name.data());
    std::size_t done = 0;
    bool ok = true;
    // A write may take fewer bytes than offered, so the loop goes on from done; an interrupted
    // call is simply repeated.
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    const int savedErrno = errno;
    // The data is synced before the rename, so that the final name does not come to stand for
    // content that never reached the disk.
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), real.c_str()) != 0) {
        const int err = ok ? errno : savedErrno;
        ::unlink(tmp.c_str());
        return Fail(error, "cannot write " + target.string() + ": " + std::strerror(err));
    }
    return true;
}

// Writes of one process are serialised so that two read-modify-write cycles never interleave.
std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

// Values are counted and cut by the shape of their sequences only: bytes are passed through as
// stored, whatever they hold.
std::size_t Utf16Length(std::string_view utf8) { return text::Utf16Length(utf8, text::Form::Loose); }

std::string TruncateUtf16(std::string_view utf8, std::size_t maxUnits)
{
    return std::string(utf8.substr(0, text::CutLength(utf8, maxUnits, text::Form::Loose)));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::size_t size, const std::filesystem::path& file)
{
    // One unit is kept for the terminator, so 260 allows 259. Size 0 is handled apart because 0 -
    // 1 would wrap to the largest value.
    const std::size_t maxUnits = size == 0 ? 0 : size - 1;
    bool exists = false;
    const auto content = ReadAll(file, exists);
    if (content && exists) {
        const Parsed p = Parse(*content);
        // A key with an empty value gives an empty text here, not def.
        if (const Line* e = FindEntry(p.lines, Trim(section), Trim(key)))
            return TruncateUtf16(ValueOf(e->value), maxUnits);
    }
    return TruncateUtf16(def, maxUnits);
}

bool HasProfileKey(std::string_view section, std::string_view key, const std::filesystem::path& file)
{
    bool exists = false;
    const auto content = ReadAll(file, exists);
    if (!content || !exists)
        return false;
    const Parsed p = Parse(*content);
    return FindEntry(p.lines, Trim(section), Trim(key)) != nullptr;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file, std::string* error)
{
    const std::string_view sec = Trim(section);
    const std::string_view k = Trim(key);
    // A ']' would end the header early: "a]b" would read back as section a.
    if (sec.empty() || HasLineBreakOrNul(sec) || sec.find(']') != std::string_view::npos)
        return Fail(error, "bad section name");
    // Each refused form would read back as something else: "a=b" as key a, a leading '[' as a
    // header, a leading ';' as a comment.
    if (k.empty() || HasLineBreakOrNul(k) || k.find('=') != std::string_view::npos || k.front() == '[' ||
        k.front() == ';')
        return Fail(error, "bad key name");
    if (HasLineBreakOrNul(value))
        return Fail(error, "a profile value cannot hold a line break");

    // Taken before the read, since a list of lines read earlier could lack another writer's change
    // and would then undo it.
    std::lock_guard lock(WriteMutex());
    bool exists = false;
    const auto content = ReadAll(file, exists);
    if (!content)
        return Fail(error, "cannot read " + file.string());
    Parsed p = Parse(*content);

    // The file's own line ending is used for what we add.
    std::string eol = "\n";
    for (const auto& l : p.lines)
        if (!l.eol.empty()) {
            eol = l.eol;
            break;
        }

    std::size_t head = 0, end = 0;
    if (FindSection(p.lines, sec, head, end)) {
        bool replaced = false;
        for (std::size_t i = head + 1; i < end && !replaced; ++i) {
            Line& l = p.lines[i];
            if (l.kind != Line::Entry || !EqualNoCase(l.name, k))
                continue;
            // Compared as a reader would get it, so EN against a stored "EN" in quotes counts as
            // equal and the quotes stay.
            if (ValueOf(l.value) == value)
                return true; // unchanged: the file is not touched
            // The stored spelling of the key and its indentation stay.
            const std::size_t indent = l.text.find_first_not_of(kBlanks);
            // With the value 640, "  Width = 1280" becomes "  Width=640": the blanks around '='
            // go.
            l.text = l.text.substr(0, indent) + std::string(l.name) + "=" + std::string(value);
            // The name and value views no longer fit the new text, so the line stops counting as
            // an entry.
            l.kind = Line::Other;
            replaced = true;
        }
        if (!replaced) {
            // After the last line of the section that is neither blank nor a comment, so that blank
            // separators and the comments that introduce the next section stay before it.
            std::size_t at = head;
            // If no such line exists, at stays on the header and the key goes right below it.
            for (std::size_t i = head + 1; i < end; ++i) {
                const std::string_view t = Trim(p.lines[i].text);
                if (!t.empty() && t.front() != ';')
                    at = i;
            }
            // Without an ending on the line before, the new key would be glued to it.
            if (p.lines[at].eol.empty())
                p.lines[at].eol = eol;
            Line added;
            added.text = std::string(k) + "=" + std::string(value);
            added.eol = eol;
            // Inserting moves the later lines, so from here on only text and eol may be used, not
            // the views.
            p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(added));
        }
    } else {
        if (!p.lines.empty() && p.lines.back().eol.empty())
            p.lines.back().eol = eol;
        Line h;
        h.text = "[" + std::string(sec) + "]";
        h.eol = eol;
        Line added;
        added.text = std::string(k) + "=" + std::string(value);
        added.eol = eol;
        p.lines.push_back(std::move(h));
        p.lines.push_back(std::move(added));
    }

    std::string out = p.bom;
    for (const auto& l : p.lines)
        out += l.text + l.eol;
    return ReplaceFile(file, out, error);
}

int ProfileToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Held at INT_MAX + 1, not INT_MAX, so that "-2147483648" comes out exactly. Clamping in
        // each round keeps v * 10 far inside long long however many digits follow.
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace kivora::profile
