/*
 * Turns a language list and its key=text files into lookup tables, and answers text requests from
 * them. InitLanguage has to fill the list first, because LoadLanguage finds a code, and the file
 * that goes with it, only there. LoadLanguage builds a fresh pair of tables, current and English,
 * and puts it in place under the mutex once it is complete. Lookups take a Snapshot of that pair
 * and search it without the lock, so a switch of language never changes tables that are being
 * read. Keys are put in upper case both when stored and when looked up.
 */
#include "KXLanHandle.h"

#include "ProfileFile.h"
#include "Utf8Text.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <QStringDecoder>
#include <QVariant>

namespace {

const QString kEnglish = QStringLiteral("EN");
const QString kDefaultTitle = QStringLiteral("Kivora");

std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(QFile::encodeName(s).toStdString()); }

// A language file is refused whole when it is not well-formed UTF-8.
bool DecodeUtf8(const QByteArray& bytes, QString& out)
{
    // The check comes before decoding because the decoder would replace bad bytes and carry on
    // instead of failing.
    if (!kivora::text::IsValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    return true;
}

bool ReadWhole(const QString& path, QString& text, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    QByteArray bytes = f.readAll();
    // A byte order mark is dropped here so that it takes no part in the first line's key or
    // section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!DecodeUtf8(bytes, text)) {
        error = QStringLiteral("%1 is not valid UTF-8").arg(path);
        return false;
    }
    return true;
}

// "\n" becomes a line break, "\t" a tab, "\s" a blank (the only way to end a text with one, since
// blanks around a text are removed) and "\\" one backslash; any other backslash stays.
QString Unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Both characters of an escape are consumed together, so a backslash, a backslash and an n
        // give one backslash and a plain n, not a line break. A backslash at the very end has no
        // partner and is copied as it is.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u't') {
                out += u'\t';
                ++i;
                continue;
            }
            if (n == u's') {
                out += u' ';
                ++i;
                continue;
            }
            if (n == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The length must be 1 to 16. A dot or a slash fails the test, so "EN" passes and gives "EN.lng",
// while "../EN" is refused at its first character.
bool IsCode(const QString& code)
{
    if (code.isEmpty() || code.size() > 16)
        return false;
    for (QChar c : code)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

} // namespace

CKXLanHandle::CKXLanHandle() = default;
CKXLanHandle::~CKXLanHandle() = default;

// texts is emptied before the file is opened, so after a failure the caller holds an empty table
// and not the earlier content.
bool CKXLanHandle::ReadLanguageFile(const QString& path, QHash<QString, QString>& texts, QString& error,
                                    QStringList* duplicates)
{
    texts.clear();
    QString content;
    if (!ReadWhole(path, content, error))
        return false;
    const auto lines = QStringView(content).split(u'\n');
    for (QStringView raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // The first equals sign divides the line, so "IDS_A=x=1" gives the key IDS_A and the text
        // "x=1". Without one (-1), or with nothing before it (0), the line is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString().toUpper();
        if (key.isEmpty())
            continue;
        if (texts.contains(key)) { // the first text of a key counts
            if (duplicates)
                duplicates->append(key);
            continue;
        }
        // Trimming has to come before unescaping: "Hello\s" then ends in a blank, which the
        // reverse order would strip again.
        texts.insert(key, Unescape(line.mid(eq + 1).trimmed()));
    }
    return true;
}

bool CKXLanHandle::InitLanguage(const QString& languageListPath)
{
    languages_.clear();
    // current_ is an index into languages_, so it cannot outlive the entries just cleared.
    current_ = -1;
    // The absolute path keeps the language files reachable if the working directory changes later.
    languageDir_ = QFileInfo(languageListPath).absolutePath();
    QString content;
    if (!ReadWhole(languageListPath, content, lastError_))
        return false;
    bool inList = false;
    for (QStringView raw : QStringView(content).split(u'\n')) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Each section header switches reading on or off, so entries ahead of [Language] or
            // under another section are ignored.
            inList = line.compare(u"[Language]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inList || eq <= 0)
            continue;
        tagLanguage lang;
        lang.strCode = line.left(eq).trimmed().toString();
        lang.strName = line.mid(eq + 1).trimmed().toString();
        if (!IsCode(lang.strCode))
            continue; // the code names a file: letters and digits only
        lang.strFile = lang.strCode + QStringLiteral(".lng");
        languages_.append(lang);
    }
    if (languages_.isEmpty()) {
        lastError_ = QStringLiteral("%1 lists no language").arg(languageListPath);
        return false;
    }
    return true;
}

void CKXLanHandle::SetSettingIniPathName(const QString& path)
{
    std::lock_guard lock(mutex_);
    settingPath_ = path;
}

QString CKXLanHandle::GetSettingIniPathName() const
{
    std::lock_guard lock(mutex_);
    return settingPath_;
}

void CKXLanHandle::LoadLanguage(const QString& settingPath, const QString& /*programDir*/, const QString& code)
{
    QString wanted = code;
    if (wanted.isEmpty()) {
        // The stored code is read from the path passed in, not from the one kept by
        // SetSettingIniPathName.
        wanted = QString::fromStdString(
                     kivora::profile::GetPrivateProfileString("Setting", "Language", "", 1000, ToPath(settingPath)))
                     .trimmed();
        if (wanted.isEmpty() && !languages_.isEmpty())
            wanted = languages_.front().strCode;
    }
    int index = -1;
    // The loop runs to the end, so of two entries with the same code the later one is taken.
    for (int i = 0; i < languages_.size(); ++i)
        if (languages_[i].strCode.compare(wanted, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        lastError_ = QStringLiteral("language \"%1\" is not in the language list").arg(wanted);
        return;
    }
    // The new tables are filled while still private to this call. A return before the swap below
    // therefore leaves texts_ and current_ as they were.
    auto texts = std::make_shared<Texts>();
    if (!ReadLanguageFile(languageDir_ + u'/' + languages_[index].strFile, texts->current, lastError_))
        return;
    if (languages_[index].strCode.compare(kEnglish, Qt::CaseInsensitive) != 0) {
        for (const auto& lang : languages_) {
            if (lang.strCode.compare(kEnglish, Qt::CaseInsensitive) != 0)
                continue;
            // The fallback's error goes to a throwaway string, so lastError_ does not report a
            // failure for a language that did load.
            QString ignored;
            ReadLanguageFile(languageDir_ + u'/' + lang.strFile, texts->english,
                             ignored); // a missing fallback is no error
        }
    }
    {
        // The lock covers only the pointer swap, not the file reading. A thread still searching
        // the old tables keeps them alive through its own shared pointer.
        std::lock_guard lock(mutex_);
        texts_ = std::move(texts);
    }
    current_ = index;
    lastError_.clear();
}

// The pointer leads into languages_, so it must not be kept across a call of InitLanguage, which
// clears the list.
tagLanguage* CKXLanHandle::CurrentLanguage() { return current_ < 0 ? nullptr : &languages_[current_]; }
const tagLanguage* CKXLanHandle::CurrentLanguage() const { return current_ < 0 ? nullptr : &languages_[current_]; }

int CKXLanHandle::LanguageCount() const { return static_cast<int>(languages_.size()); }

tagLanguage* CKXLanHandle::GetLanaugeByIndex(int index)
{
    return index < 0 || index >= languages_.size() ? nullptr : &languages_[index];
}

// Copying the shared pointer under the lock is what lets callers read the tables after the lock is
// released. It is null before the first successful load and after ReleaseLanguage.
std::shared_ptr<const CKXLanHandle::Texts> CKXLanHandle::Snapshot() const
{
    std::lock_guard lock(mutex_);
    return texts_;
}

QString CKXLanHandle::LoadIniString(const QString& key) const
{
    const auto texts = Snapshot();
    if (!texts)
        return {};
    const QString k = key.trimmed().toUpper();
    // A key present with an empty text counts as found: "IDS_A=" returns an empty string here and
    // does not fall back to English.
    if (auto it = texts->current.constFind(k); it != texts->current.constEnd())
        return *it;
    if (auto it = texts->english.constFind(k); it != texts->english.constEnd())
        return *it;
    return {};
}

bool CKXLanHandle::HasString(const QString& key) const
{
    const auto texts = Snapshot();
    return texts && texts->current.contains(key.trimmed().toUpper());
}

void CKXLanHandle::SetDialogStrings(QObject* dialog, int dialogNumber) const
{
    if (!dialog)
        return;
    // One snapshot serves the whole dialog, so its labels all come from the same load.
    const auto texts = Snapshot();
    if (!texts)
        return;
    const QString prefix = QStringLiteral("IDD%1_").arg(dialogNumber);
    // Unlike LoadIniString, this tells a missing key from an empty text: a missing key leaves the
    // control alone, an empty text blanks it.
    auto lookup = [&](const QString& key, QString& out) {
        const QString k = key.toUpper();
        if (auto it = texts->current.constFind(k); it != texts->current.constEnd()) {
            out = *it;
            return true;
        }
        if (auto it = texts->english.constFind(k); it != texts->english.constEnd()) {
            out = *it;
            return true;
        }
        return false;
    };
    // Only properties the object declares are set, so no dynamic property is ever added.
    auto setDeclared = [](QObject* o, const char* name, const QString& text) {
        // Read-only properties are passed over as well, such as the text of a QProgressBar.
        const int idx = o->metaObject()->indexOfProperty(name);
        if (idx < 0 || !o->metaObject()->property(idx).isWritable())
            return false;
        return o->setProperty(name, text);
    };
    QString text;
    if (lookup(prefix + QStringLiteral("Title"), text))
        setDeclared(dialog, "windowTitle", text);
    const auto children = dialog->findChildren<QObject*>();
    // findChildren also descends into nested children, so controls inside a group box are reached.
    // Dialog 102 and ctrlId 1115 give the key "IDD102_1115".
    for (QObject* child : children) {
        const QVariant id = child->property("ctrlId");
        bool ok = false;
        const int ctrlId = id.toInt(&ok);
        if (!id.isValid() || !ok)
            continue;
        if (!lookup(prefix + QString::number(ctrlId), text))
            continue;
        // The title is tried first because a group box has no text property; labels and buttons
        // have no title and take the second call.
        if (!setDeclared(child, "title", text))
            setDeclared(child, "text", text);
    }
}

QString CKXLanHandle::GetSoftTitle() const
{
    const QString t = LoadIniString(QStringLiteral("IDS_SoftTitle"));
    return t.isEmpty() ? kDefaultTitle : t;
}

QString CKXLanHandle::GetSoftVersion() const { return LoadIniString(QStringLiteral("IDS_SoftVersion")); }

// Only the handler's own reference is dropped, so snapshots in use stay valid. The language list
// stays too, and LoadLanguage can be called again without InitLanguage.
void CKXLanHandle::ReleaseLanguage()
{
    {
        std::lock_guard lock(mutex_);
        texts_.reset();
    }
    current_ = -1;
}

QString CKXLanHandle::LastError() const { return lastError_; }

// A null lan is allowed and gives the key. A text that is present but empty also counts as none
// here.
QString LanText(const CKXLanHandle* lan, const char* key)
{
    const QString k = QString::fromLatin1(key);
    const QString text = lan ? lan->LoadIniString(k) : QString();
    return text.isEmpty() ? k : text;
}
