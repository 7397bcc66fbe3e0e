#include "KivoraApp.h"

#include "AboutDlg.h"
#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "DlgLoading.h"
#include "DlgWelcome.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KXReg.h"
#include "LanHandleTexts.h"
#include "Machine.h"
#include "MachineConfigList.h"
#include "MainFrame.h"
#include "PrintView.h"
#include "ReadExcelConfigure.h"
#include "ShellModelLoadUi.h"
#include "SoftSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPrinter>
#include <QStandardPaths>

#include <arpa/inet.h>

namespace {

CKivoraApp* g_app = nullptr;

// The variables of the run command and the tests.
constexpr const char* kProjectVariable = "KIVORA_PROJECT";
constexpr const char* kUdpBindVariable = "KIVORA_UDP_BIND";

} // namespace

CKivoraApp* GetKivoraApp() { return g_app; }

QString ShellText(const char* key)
{
    const CKivoraApp* app = g_app;
    return app && app->GetLanHandle() ? app->GetLanHandle()->LoadIniString(QLatin1String(key)) : QString();
}

CKivoraApp::CKivoraApp(tagKivoraAppOptions options)
    : options_(std::move(options)), lan_(std::make_unique<CKXLanHandle>())
{
    if (!g_app)
        g_app = this;
}

CKivoraApp::~CKivoraApp()
{
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

bool CKivoraApp::Fail(const QString& text, int icon)
{
    KXMessageBox(text, MsgButtons::Ok, static_cast<MsgIcon>(icon));
    return false;
}

bool CKivoraApp::ParseIpv4(const QByteArray& text, unsigned* address)
{
    in_addr a{};
    if (text.isEmpty() || inet_pton(AF_INET, text.constData(), &a) != 1)
        return false;
    if (address)
        *address = ntohl(a.s_addr);
    return true;
}

// On a real network the UDP links bind any local address at their ports. Simulated drives on this
// machine hold 127.0.0.x at the same ports, so the run command and the tests name another address
// to bind; it must be in force before any drive connects.
void CKivoraApp::ApplyUdpBindAddress()
{
    const QByteArray value = qgetenv(kUdpBindVariable);
    if (value.isEmpty())
        return;
    unsigned address = 0;
    if (!ParseIpv4(value.trimmed(), &address)) {
        qWarning("%s=%s is no IPv4 address; the UDP links bind any address", kUdpBindVariable, value.constData());
        return;
    }
    CCommuEthernetUDP::SetDefaultBindAddress(address);
}

bool CKivoraApp::InitInstance()
{
    // 1. The program folder.
    const QString dir = options_.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : options_.programDir;
    appDir_ = QDir(dir).absolutePath();
    if (!appDir_.endsWith(u'/'))
        appDir_ += u'/';
    const QString picture = appDir_ + QStringLiteral("splash.bmp");

    // 2. The language list and the settings file.
    lan_->InitLanguage(appDir_ + QStringLiteral("Language/language.ini"));
    const QString settings = appDir_ + QStringLiteral("setting.ini");
    lan_->SetSettingIniPathName(settings);

    // 3. and 4. Without settings or language nothing can be said in the user's language.
    if (!QFileInfo(settings).isFile()) {
        SetMessageBoxCaption(QStringLiteral("Error"));
        return Fail(QStringLiteral("[setting.ini] not found!"), static_cast<int>(MsgIcon::Error));
    }
    lan_->LoadLanguage(settings, appDir_, QString());
    if (!lan_->CurrentLanguage()) {
        SetMessageBoxCaption(QStringLiteral("Error"));
        return Fail(QStringLiteral("Load language file failed!"), static_cast<int>(MsgIcon::Error));
    }

    // 5. The program title names the messages and the stored window layout.
    title_ = lan_->GetSoftTitle();
    SetMessageBoxCaption(title_);
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganization));
    QCoreApplication::setApplicationName(title_);

    // 6. One instance.
    QString runtime = options_.runtimeDir;
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(runtime + u'/' + QString::fromLatin1(kLockName));
    lock_->setStaleLockTime(0); // only a lock whose process has gone is stale
    if (!lock_->tryLock(0)) {
        const bool taken = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (taken)
            return Fail(ShellText("IDS_CKivoraApp_str1"), static_cast<int>(MsgIcon::Warning));
        // A runtime folder without the lock (no permission) must not keep the program from running.
        qWarning("single-instance lock unavailable in %s", qPrintable(runtime));
    }

    // What is process-wide is set only once this is the one instance: the settings store and the
    // drive model's texts.
    SetSoftSettingsPath(settings);
    texts_ = std::make_unique<CLanHandleTexts>(lan_.get());
    SetModelTexts(texts_.get());
    textsSet_ = true;

    // 7. The welcome picture.
    CDlgWelcome(picture, options_.welcomeMs).DoModal();

    // 8. The model list; the models' own tables load when a project needs them.
    loadUi_ = std::make_unique<CShellModelLoadUi>(lan_.get());
    CReadExcelConfigure* reader = GetReadExcelConfigure();
    modelsTaken_ = true;
    reader->SetTexts(texts_.get());
    reader->SetUi(loadUi_.get());
    const QString code = lan_->CurrentLanguage()->strCode;
    if (reader->LoadMachineList(appDir_, code) != 0)
        return false; // the loader has said why
    reader->ScanDatabases(appDir_, code);

    // 9. The drives' error texts.
    FillErrorTextTables();

    // The links: the UDP bind address, and the link settings reaching the queued tasks.
    ApplyUdpBindAddress();
    SetSoftSettingsModifyTaskHook(MakeModifyTaskHook<tagUserAction>(g_CommuAction));
    registryTaken_ = true;

    // 13. The main frame (its constructor loads the settings cache); it shows itself maximised.
    frame_ = new CMainFrame(this);
    if (!frame_->LoadFrame()) {
        delete frame_;
        frame_ = nullptr;
        return false;
    }
    loadUi_->SetParent(frame_);

    // 15. The login: skipped only for a login password stored empty (a missing one counts as set).
    loggedIn_ = false;
    if (IsLoginPasswordEmpty()) {
        loggedIn_ = true;
    } else {
        CDlgLoading login(loggedIn_, nullptr);
        login.SetLanHandlePoint(lan_.get());
        login.DoModal();
        loggedIn_ = login.GetFlagLoading();
    }

    // 16. The printer defaults, for the print view.
    printer_ = std::make_unique<QPrinter>();
    printerFlag_ = GetPrinterDeviceDefaults(*printer_) ? 1 : 0;
    CPrintView* view = CPrintView::getPointStaticPrintView();
    view->SetInfoPrinting(printerFlag_, *printer_);
    view->SetHwnd(frame_);
    printViewSet_ = true;
    return true;
}

bool CKivoraApp::OpenStartupProject()
{
    const QString path = QString::fromLocal8Bit(qgetenv(kProjectVariable));
    if (path.isEmpty() || !frame_ || !loggedIn_)
        return false;
    return frame_->OpenStartupProject(path);
}

int CKivoraApp::ExitInstance(int code)
{
    // The frame closes the project before its panes go: the drives stop, their threads end and
    // their channel managers are given back.
    delete frame_;
    frame_ = nullptr;
    if (registryTaken_) {
        SetSoftSettingsModifyTaskHook(nullptr);
        g_CommuAction.Shutdown();
        registryTaken_ = false;
    }
    if (modelsTaken_) {
        ReleaseReadExcelConfigure();
        ReleaseMachineConfigList();
        modelsTaken_ = false;
    }
    loadUi_.reset();
    if (printViewSet_) {
        CPrintView::getPointStaticPrintView()->Reset();
        printViewSet_ = false;
    }
    printer_.reset();
    lock_.reset(); // unlocks
    // The window layout is kept under the title in use, so that is what a reset removes.
    if (layoutReset_ && !title_.isEmpty()) {
        DeleteTree(QString::fromLatin1(kOrganization), title_);
        layoutReset_ = 0;
    }
    if (textsSet_) {
        SetModelTexts(nullptr);
        textsSet_ = false;
    }
    texts_.reset();
    lan_->ReleaseLanguage();
    return code;
}

void CKivoraApp::OnAppAbout()
{
    CAboutDlg about(lan_.get(), frame_);
    about.DoModal();
}
