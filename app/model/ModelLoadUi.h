// The windows that a drive-type database load shows: a progress dialog while a model loads, the
// list of files that failed, and a message box. The drive model stays free of widgets and reaches
// them through these interfaces; the shell answers them with its dialogs, tests with fakes.
#pragma once

#include "KXLoadData.h"

#include <QString>

#include <memory>

// Progress of one model load. SetProgressRange, SetProgressPos and PostDone are called from the
// loader's threads; DoModal runs on the UI thread and returns once PostDone has been called,
// also when that happened before DoModal was entered.
class IDlgMyProgress {
public:
    virtual ~IDlgMyProgress() = default;
    virtual void SetProgressRange(int total) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void PostDone() = 0;
    virtual void DoModal() = 0;
};

// The list of files that failed to load; DoModal returns true when the user chose to go on.
class IDlgLoadResult {
public:
    virtual ~IDlgLoadResult() = default;
    virtual void AddResult(const tagLoadResult& result) = 0;
    virtual int GetResultCount() const = 0;
    virtual bool DoModal() = 0;
};

class IModelLoadUi {
public:
    virtual ~IModelLoadUi() = default;
    virtual std::unique_ptr<IDlgMyProgress> CreateProgress() = 0;
    virtual std::unique_ptr<IDlgLoadResult> CreateLoadResult() = 0;
    virtual void ShowMessage(const QString& text) = 0;
};
