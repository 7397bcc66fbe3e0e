// The language handler of the main program: every text a user sees is fetched here by key, in the
// language chosen in setting.ini. It also keeps the list of languages offered in the Language
// menu, relabels dialogs by their control ids, and knows the settings-file path, the program title
// and its version. The file formats are described in platform/README.md.
//
// Threads: LoadIniString, HasString, GetSoftTitle, GetSoftVersion and GetSettingIniPathName may be
// called from any thread (the database loader formats its messages on its worker threads), also
// while the UI thread switches the language; everything else belongs to the UI thread.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QObject;

// One language of the list.
struct tagLanguage {
    QString strName; // display name: the text of its Language menu item
    QString strCode; // two-letter code, "EN" for English: stored as "Language" in setting.ini
    QString strFile; // file of its texts, beside the language list
    int nMenuID = 0; // menu command id, set and read back by the main frame
};

class CKXLanHandle {
public:
    CKXLanHandle();
    ~CKXLanHandle();
    CKXLanHandle(const CKXLanHandle&) = delete;
    CKXLanHandle& operator=(const CKXLanHandle&) = delete;

    // Reads the language list ("Language/language.ini"). False, with LastError, when the file
    // cannot be read or lists no language; the list is then empty.
    bool InitLanguage(const QString& languageListPath);

    void SetSettingIniPathName(const QString& path);
    QString GetSettingIniPathName() const;

    // Loads the texts of the language with the given code; an empty code takes the code stored as
    // "Language" in section "Setting" of the settings file, and the first language of the list when
    // none is stored. On failure (unknown code, file missing or not UTF-8) the language loaded
    // before stays, LastError tells why, and at start-up CurrentLanguage stays null.
    // programDir is accepted for callers' sake; the files are found beside the language list.
    void LoadLanguage(const QString& settingPath, const QString& programDir, const QString& code);

    // The loaded language, null while none is loaded.
    tagLanguage* CurrentLanguage();
    const tagLanguage* CurrentLanguage() const;

    int LanguageCount() const;
    tagLanguage* GetLanaugeByIndex(int index); // null outside 0 .. LanguageCount() - 1

    // The text of key (case-insensitive) in the current language, else in English, else empty.
    // Texts with placeholders carry %1, %2 ... and are formatted by the caller with QString::arg.
    QString LoadIniString(const QString& key) const;
    // True when the current language (not the English fallback) has a text for key.
    bool HasString(const QString& key) const;

    // Relabels a dialog or form view: its window title from "IDD<n>_Title", and every child object
    // with a "ctrlId" property from "IDD<n>_<ctrlId>" (a group box's title, else its text). Objects
    // whose key has no text keep what they show.
    void SetDialogStrings(QObject* dialog, int dialogNumber) const;

    QString GetSoftTitle() const;   // "IDS_SoftTitle", "Kivora" without one
    QString GetSoftVersion() const; // "IDS_SoftVersion"

    // Forgets the loaded texts; CurrentLanguage becomes null.
    void ReleaseLanguage();

    QString LastError() const;

    // Reads one language file into key (upper case) -> text. False, with error, when the file cannot
    // be read or is not valid UTF-8. Also used by the tests that check the shipped files.
    static bool ReadLanguageFile(const QString& path, QHash<QString, QString>& texts, QString& error,
                                 QStringList* duplicates = nullptr);

private:
    struct Texts {
        QHash<QString, QString> current;
        QHash<QString, QString> english; // fallback; empty when the current language is English
    };
    std::shared_ptr<const Texts> Snapshot() const;

    QList<tagLanguage> languages_;
    QString languageDir_;
    QString settingPath_;
    int current_ = -1;
    QString lastError_;

    mutable std::mutex mutex_; // guards texts_ and settingPath_
    std::shared_ptr<const Texts> texts_;
};

// The text of key in lan's language; the key itself where there is no language or no text, so
// that a missing text shows as its key rather than as an empty control.
QString LanText(const CKXLanHandle* lan, const char* key);
