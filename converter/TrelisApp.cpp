#include "TrelisApp.h"

#include <QDir>

namespace trelis {

CTrelisApp::CTrelisApp(QString path, IMessageSink* sink)
    : lockPath(std::move(path)), messages(sink ? sink : &defaultMessages)
{}

CTrelisApp::~CTrelisApp() { ExitInstance(); }

QString CTrelisApp::DefaultLockPath()
{
    // One name for the whole machine, in its shared temporary folder.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("trelis-34c00229-480f-48c5-ba45-9bad8aa691e1.lock"));
}

bool CTrelisApp::InitInstance()
{
    lock = std::make_unique<QLockFile>(lockPath);
    // A lock left by a copy that died is taken over: only a running copy holds it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lock.reset();
        messages->ShowMessage(nullptr, QStringLiteral("应用程序已经在运行!"));
        return false;
    }
    return true;
}

void CTrelisApp::ExitInstance()
{
    if (lock) {
        lock->unlock();
        lock.reset();
    }
}

int CTrelisApp::Run(TrelisDlgServices services)
{
    if (!InitInstance())
        return 0;
    {
        CTrelisDlg dlg(std::move(services));
        dlg.exec();
        dlg.StopEngine(); // each worker finishes its current file
    }
    ExitInstance();
    return 0;
}

} // namespace trelis
