// Checks the shipped language files against each other and against the code that uses them:
// every key the main program names must have a text in every shipped language, and a text that
// the code formats must carry exactly the placeholders the code fills.
#include "KXLanHandle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

QString SourceRoot()
{
    const QString env = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR"));
    return env.isEmpty() ? QStringLiteral(KIVORA_SOURCE_DIR) : env;
}
QString LanguageDir() { return SourceRoot() + QStringLiteral("/data/Language"); }

struct Shipped {
    QString code;
    QHash<QString, QString> texts;
};

std::vector<Shipped> LoadShipped()
{
    CKXLanHandle lan;
    std::vector<Shipped> out;
    if (!lan.InitLanguage(LanguageDir() + QStringLiteral("/language.ini"))) {
        ADD_FAILURE() << lan.LastError().toStdString();
        return out;
    }
    for (int i = 0; i < lan.LanguageCount(); ++i) {
        Shipped s;
        s.code = lan.GetLanaugeByIndex(i)->strCode;
        QString error;
        QStringList duplicates;
        EXPECT_TRUE(CKXLanHandle::ReadLanguageFile(LanguageDir() + u'/' + lan.GetLanaugeByIndex(i)->strFile, s.texts,
                                                   error, &duplicates))
            << error.toStdString();
        EXPECT_TRUE(duplicates.isEmpty()) << s.code.toStdString() << " repeats " << duplicates.join(u' ').toStdString();
        out.push_back(std::move(s));
    }
    return out;
}

std::set<int> Placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%L?(\\d{1,2})"));
    std::set<int> found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1).toInt());
    return found;
}

// A use of a key in the code: where, and how many chained .arg() calls format its text (-1 when
// the text is not formatted right where it is fetched).
struct Use {
    QString where;
    int args = -1;
};

// Counts the .arg( calls chained right after the call that fetched the key literal ending at pos.
int ChainedArgs(const QString& src, qsizetype pos)
{
    qsizetype i = pos;
    int closing = 0;
    while (i < src.size() && (src[i].isSpace() || src[i] == u')')) {
        if (src[i] == u')')
            ++closing;
        ++i;
    }
    if (closing == 0)
        return -1;
    int args = 0;
    for (;;) {
        while (i < src.size() && src[i].isSpace())
            ++i;
        if (QStringView(src).mid(i, 5) != u".arg(")
            break;
        i += 5;
        int depth = 1;
        while (i < src.size() && depth > 0) {
            if (src[i] == u'(')
                ++depth;
            else if (src[i] == u')')
                --depth;
            ++i;
        }
        ++args;
    }
    return args == 0 ? -1 : args;
}

// Every key literal in the main program's sources (tests excluded: they use keys of their own).
std::map<QString, std::vector<Use>> KeysUsedByTheCode()
{
    static const QRegularExpression key(QStringLiteral("\"((?:IDS_[A-Za-z0-9_]+)|(?:IDD\\d+_(?:\\d+|Title)))\""));
    std::map<QString, std::vector<Use>> uses;
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("platform"), QStringLiteral("treelist"),
                                  QStringLiteral("loaddata"), QStringLiteral("filebase"), QStringLiteral("comm")}) {
        QDirIterator it(SourceRoot() + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/tests/")))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString src = QString::fromUtf8(f.readAll());
            for (auto m = key.globalMatch(src); m.hasNext();) {
                const auto match = m.next();
                const int line = static_cast<int>(src.left(match.capturedStart()).count(u'\n')) + 1;
                uses[match.captured(1).toUpper()].push_back(
                    {QDir(SourceRoot()).relativeFilePath(path) + u':' + QString::number(line),
                     ChainedArgs(src, match.capturedEnd())});
            }
        }
    }
    return uses;
}

TEST(LanguageFiles, ShippedLanguagesLoadWithTheSameKeys)
{
    const auto shipped = LoadShipped();
    ASSERT_GE(shipped.size(), 2u);
    EXPECT_EQ(shipped[0].code, u"EN");
    std::set<QString> codes;
    for (const auto& s : shipped)
        codes.insert(s.code);
    EXPECT_TRUE(codes.count(QStringLiteral("CN")));
    for (const auto& s : shipped) {
        for (auto it = shipped[0].texts.constBegin(); it != shipped[0].texts.constEnd(); ++it)
            EXPECT_TRUE(s.texts.contains(it.key())) << s.code.toStdString() << " lacks " << it.key().toStdString();
        for (auto it = s.texts.constBegin(); it != s.texts.constEnd(); ++it)
            EXPECT_TRUE(shipped[0].texts.contains(it.key()))
                << s.code.toStdString() << " has " << it.key().toStdString() << " that English lacks";
    }
}

TEST(LanguageFiles, PlaceholdersAgreeAndNoPrintfFormats)
{
    static const QRegularExpression printf(QStringLiteral("%[-+ #0]*(?:\\.\\d+)?(?:ll|l|h)?[sdiuxXfcp]"));
    const auto shipped = LoadShipped();
    ASSERT_FALSE(shipped.empty());
    for (const auto& s : shipped) {
        for (auto it = s.texts.constBegin(); it != s.texts.constEnd(); ++it) {
            const std::string where = s.code.toStdString() + " " + it.key().toStdString();
            EXPECT_FALSE(printf.match(it.value()).hasMatch()) << where << ": use %1, %2 ... instead of printf formats";
            const auto mine = Placeholders(it.value());
            if (!mine.empty()) {
                EXPECT_EQ(*mine.rbegin(), static_cast<int>(mine.size())) << where << ": placeholders skip a number";
            }
            if (shipped[0].texts.contains(it.key())) {
                EXPECT_EQ(mine, Placeholders(shipped[0].texts.value(it.key())))
                    << where << ": placeholders differ from English";
            }
        }
    }
}

TEST(LanguageFiles, EveryKeyTheCodeUsesHasATextInEveryLanguage)
{
    const auto shipped = LoadShipped();
    ASSERT_FALSE(shipped.empty());
    const auto uses = KeysUsedByTheCode();
    EXPECT_TRUE(uses.count(QStringLiteral("IDS_SOFTTITLE"))); // the scan finds the handler's own key
    for (const auto& [key, list] : uses) {
        for (const auto& s : shipped) {
            EXPECT_TRUE(s.texts.contains(key)) << s.code.toStdString() << " lacks " << key.toStdString() << ", used at "
                                               << list.front().where.toStdString();
            if (!s.texts.contains(key))
                continue;
            const auto have = Placeholders(s.texts.value(key));
            for (const Use& u : list) {
                if (u.args < 0)
                    continue;
                std::set<int> wanted;
                for (int n = 1; n <= u.args; ++n)
                    wanted.insert(n);
                EXPECT_EQ(have, wanted) << s.code.toStdString() << " " << key.toStdString() << " is formatted with "
                                        << u.args << " arguments at " << u.where.toStdString();
            }
        }
    }
}

// A link field that several windows label keeps one name in every language, so that the value a
// user set in one window is found under the same name in the other.
TEST(LanguageFiles, ALinkFieldHasOneNameInEveryWindow)
{
    const struct {
        const char* field;
        std::vector<const char*> keys; // the add-drive and link dialogs first, then the control panel's
    } fields[] = {
        {"data port", {"IDS_CMachine_str35", "IDD326_1147", "IDS_CViewControl_str8"}},
        {"oscilloscope port", {"IDS_CMachine_str36", "IDD326_1148", "IDS_CViewControl_str9"}},
    };
    const auto shipped = LoadShipped();
    ASSERT_FALSE(shipped.empty());
    for (const auto& s : shipped) {
        for (const auto& f : fields) {
            const QString name = s.texts.value(QString::fromLatin1(f.keys.front()).toUpper());
            EXPECT_FALSE(name.isEmpty()) << s.code.toStdString() << " " << f.field;
            for (const char* key : f.keys)
                EXPECT_EQ(s.texts.value(QString::fromLatin1(key).toUpper()), name)
                    << s.code.toStdString() << " " << f.field << ": " << key;
        }
    }
}

TEST(LanguageFiles, VersionTextNamesTheBuiltVersion)
{
    const auto shipped = LoadShipped();
    for (const auto& s : shipped)
        EXPECT_TRUE(s.texts.value(QStringLiteral("IDS_SOFTVERSION")).contains(QStringLiteral(KIVORA_PROJECT_VERSION)))
            << s.code.toStdString();
}

// The placeholder count of a use is read from the chained .arg() calls.
TEST(LanguageFiles, ChainedArgumentsAreCounted)
{
    const QString src = QStringLiteral("x(lan->LoadIniString(QStringLiteral(\"K\"))).arg(f(a, b)).arg(2); y(\"K\", 1)");
    const qsizetype first = src.indexOf(u"\"K\"") + 3;
    const qsizetype second = src.lastIndexOf(u"\"K\"") + 3;
    EXPECT_EQ(ChainedArgs(src, first), 2);
    EXPECT_EQ(ChainedArgs(src, second), -1);
}

} // namespace
