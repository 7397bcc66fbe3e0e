// What the benchmarks of the drive model share: the shipped English texts, a model load that
// opens no window, and a shipped model loaded into the model list from the program folder.
#pragma once

#include "KXLanHandle.h"
#include "ModelLoadUi.h"
#include "ReadExcelConfigure.h"

#include <QHash>
#include <QString>

#include <memory>

namespace benchmodels {

class ShippedTexts : public IModelTexts {
public:
    ShippedTexts()
    {
        QString error;
        CKXLanHandle::ReadLanguageFile(QStringLiteral(KIVORA_BENCH_PROGRAM_DIR "/Language/EN.lng"), m_texts, error);
    }
    QString LoadIniString(const QString& key) const override { return m_texts.value(key.toUpper()); }

private:
    QHash<QString, QString> m_texts;
};

class NoWindows : public IModelLoadUi {
    struct Progress : IDlgMyProgress {
        void SetProgressRange(int) override {}
        void SetProgressPos(int) override {}
        void PostDone() override {}
        void DoModal() override {}
    };
    struct Results : IDlgLoadResult {
        void AddResult(const tagLoadResult&) override {}
        int GetResultCount() const override { return 0; }
        bool DoModal() override { return true; }
    };

public:
    std::unique_ptr<IDlgMyProgress> CreateProgress() override { return std::make_unique<Progress>(); }
    std::unique_ptr<IDlgLoadResult> CreateLoadResult() override { return std::make_unique<Results>(); }
    void ShowMessage(const QString&) override {}
};

// The shipped texts and the model list of the program folder, and the model's parameter tables
// loaded; once per program (later calls load further models).
inline bool LoadShippedModel(const char* model)
{
    static ShippedTexts texts;
    static NoWindows ui;
    static bool listed = false;
    CReadExcelConfigure* reader = GetReadExcelConfigure();
    if (!listed) {
        SetModelTexts(&texts);
        reader->SetTexts(&texts);
        reader->SetUi(&ui);
        if (reader->LoadMachineList(QStringLiteral(KIVORA_BENCH_PROGRAM_DIR), QStringLiteral("EN")) != 0)
            return false;
        reader->ScanDatabases(QStringLiteral(KIVORA_BENCH_PROGRAM_DIR), QStringLiteral("EN"));
        listed = true;
    }
    return reader->LoadMachineFiles(QString::fromLatin1(model)) == 0;
}

} // namespace benchmodels
