// The texts the drive model shows come from the language handler by key. The model reaches it
// through this small interface, which the program's language handler answers and tests fake.
#pragma once

#include <QString>

class IModelTexts {
public:
    virtual ~IModelTexts() = default;
    // The key's text in the current language; an empty text when the key is missing.
    virtual QString LoadIniString(const QString& key) const = 0;
};

// The program's source of texts for the drive model (the language handler), set at start-up; null
// before, and then every text is empty. Safe to read from any thread.
void SetModelTexts(const IModelTexts* texts);
const IModelTexts* GetModelTexts();
// The text of key in the current language; empty without a source or a text.
QString ModelText(const QString& key);
inline QString ModelText(const char* key) { return ModelText(QLatin1String(key)); }

// The language keys used by the drive-type table readers and the database loading.
namespace ModelKeys {
inline const char* const kGroupMarker = "IDS_CReadExcelConfigure_str12";
inline const char* const kExtraMarker = "IDS_CReadExcelConfigure_str16";
inline const char* const kMissingTable = "IDS_CReadExcelConfigure_str1";
// Added here: the marker texts of the language are missing, and the model list has no row.
inline const char* const kMissingMarker = "IDS_CReadExcelConfigure_str30";
inline const char* const kEmptyModelList = "IDS_CReadExcelConfigure_str31";
inline const char* const kBadFileAtScan = "IDS_CDlgloadResult_str9";
inline const char* const kBadRefreshClass = "IDS_CReadExcelConfigure_str32";
inline const char* const kDefaultOutOfRange = "IDS_CReadExcelConfigure_str33";
inline const char* const kTooManyRecorded = "IDS_CReadExcelConfigure_str34";
inline const char* const kBadFaultNumber = "IDS_CReadExcelConfigure_str35";
} // namespace ModelKeys
