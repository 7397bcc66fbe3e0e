// Trelis keeps its two paths in section "Setting" of setting.ini beside the program, a file it
// shares with the main program. The dialog reaches it only through ISettingStore, so that the
// shared profile-file layer can take the place of the small one here.
#pragma once

#include <QString>

namespace trelis {

class ISettingStore {
public:
    virtual ~ISettingStore() = default;
    // The value of key in section "Setting"; empty when the file, the section or the key is missing.
    virtual QString ReadSetting(const QString& key) = 0;
    // Stores key = value in section "Setting"; false when the file could not be written.
    virtual bool WriteSetting(const QString& key, const QString& value) = 0;
};

// An INI file read and written whole: sections and keys match without regard to case, a value
// loses the blanks around it and one pair of enclosing quotes, every other line stays as it is,
// and the file is replaced atomically.
class CIniSettingStore final : public ISettingStore {
public:
    explicit CIniSettingStore(QString path);
    QString ReadSetting(const QString& key) override;
    bool WriteSetting(const QString& key, const QString& value) override;

    // setting.ini in the program folder.
    static QString DefaultPath();

private:
    QString path;
};

} // namespace trelis
