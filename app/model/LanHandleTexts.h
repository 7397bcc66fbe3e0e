// The program's language handler as the drive model's source of texts.
#pragma once

#include "KXLanHandle.h"
#include "ModelTexts.h"

class CLanHandleTexts : public IModelTexts {
public:
    explicit CLanHandleTexts(const CKXLanHandle* lan) : m_lan(lan) {}
    // The handler answers from any thread, as the loader's worker threads need.
    QString LoadIniString(const QString& key) const override { return m_lan ? m_lan->LoadIniString(key) : QString(); }

private:
    const CKXLanHandle* m_lan;
};
