// The converter program: one running copy per machine, the main dialog shown modally, the
// engine stopped when the dialog closes.
#pragma once

#include "TrelisDlg.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace trelis {

class CTrelisApp {
public:
    // lockPath: the machine-wide lock that keeps a second copy from running.
    explicit CTrelisApp(QString lockPath = DefaultLockPath(), IMessageSink* messages = nullptr);
    ~CTrelisApp();

    // Takes the single-instance lock; a second copy shows "应用程序已经在运行!" and gets false.
    bool InitInstance();
    // Releases the lock.
    void ExitInstance();
    // The whole program: InitInstance, the main dialog until it closes, the engine's stop,
    // ExitInstance. Returns the process exit code.
    int Run(TrelisDlgServices services);

    static QString DefaultLockPath();

private:
    QString lockPath;
    IMessageSink* messages;
    CMessageBoxSink defaultMessages;
    std::unique_ptr<QLockFile> lock;
};

} // namespace trelis
