// The application object of Kivora. Start-up prepares, in a fixed order, what the main window
// needs: the program folder, the language and the settings file, the single-instance guard, the
// welcome picture, the drive-type databases, the drives' error texts, the communication
// settings, the main frame, the login and the printer defaults. Exit releases them again, all
// before main returns. No project is open when start-up ends; no command-line argument is acted
// on. The run command may name a project in KIVORA_PROJECT, which is opened once after start-up
// when the user is logged in.
//
// Threads: the user interface thread.
#pragma once

#include <QString>

#include <memory>

class CKXLanHandle;
class CLanHandleTexts;
class CMainFrame;
class CShellModelLoadUi;
class IShellViewFactory;
class QLockFile;
class QPrinter;

struct tagKivoraAppOptions {
    // The program folder (setting.ini, Language/, Database/, splash.bmp); empty: the folder of the
    // executable.
    QString programDir;
    // The folder of the single-instance lock; empty: the user's runtime folder.
    QString runtimeDir;
    // How long the welcome picture shows.
    int welcomeMs = 3000;
    // The program's composition: makes the views of the view families for the main window
    // (ShellViews.h). It must outlive the application; without it the main window cannot be made.
    IShellViewFactory* views = nullptr;
};

class CKivoraApp {
public:
    static constexpr const char* kOrganization = "ORVA";
    static constexpr const char* kLockName = "kivora-be8e2ce1-dab6-11d6-cdd0-00e05c53f6e6.lock";

    explicit CKivoraApp(tagKivoraAppOptions options = {});
    ~CKivoraApp();
    CKivoraApp(const CKivoraApp&) = delete;
    CKivoraApp& operator=(const CKivoraApp&) = delete;

    // True when the program is to run; false after telling the user why it cannot (ExitInstance
    // must still be called).
    bool InitInstance();
    // Releases what start-up took, in order: the main frame (which closes the project, so the
    // drives stop), the settings hook, the communication registry, the drive-type databases, the
    // single-instance guard, the stored window layout after a layout reset, the language. Returns
    // code.
    int ExitInstance(int code = 0);

    // Opens the project named by KIVORA_PROJECT when it is set and the user is logged in; false
    // when nothing was opened.
    bool OpenStartupProject();

    CKXLanHandle* GetLanHandle() const { return lan_.get(); }
    // The program folder, with a trailing slash.
    QString GetAppDir() const { return appDir_; }
    bool IsLoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool on) { loggedIn_ = on; }
    void SetLayoutReset(int on) { layoutReset_ = on; }
    int GetLayoutReset() const { return layoutReset_; }
    // The printer defaults found at start-up: whether a default printer exists, and the printer.
    int GetPrinterDefaultsFlag() const { return printerFlag_; }
    QPrinter* GetPrinterDlg() const { return printer_.get(); }
    CMainFrame* GetMainFrame() const { return frame_; }
    // The views' factory the application was given.
    IShellViewFactory* GetViews() const { return options_.views; }
    // The program title as start-up took it from the language: the name of the window layout's
    // settings and the caption of every message.
    QString GetTitle() const { return title_; }

    // The About box, modal.
    void OnAppAbout();

    // Reads an IPv4 address in dotted form into host order; false for anything else.
    static bool ParseIpv4(const QByteArray& text, unsigned* address);

private:
    bool Fail(const QString& text, int icon);
    void ApplyUdpBindAddress();

    tagKivoraAppOptions options_;
    std::unique_ptr<CKXLanHandle> lan_;
    std::unique_ptr<CLanHandleTexts> texts_;
    std::unique_ptr<CShellModelLoadUi> loadUi_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QPrinter> printer_;
    CMainFrame* frame_ = nullptr;
    QString appDir_;
    QString title_;
    bool loggedIn_ = false;
    int layoutReset_ = 0;
    int printerFlag_ = 0;
    // What start-up took and exit gives back.
    bool textsSet_ = false;
    bool modelsTaken_ = false;
    bool registryTaken_ = false;
    bool printViewSet_ = false;
};

// The application object while it exists (the first one made), else null.
CKivoraApp* GetKivoraApp();
// The text of a language key in the current language; empty without an application.
QString ShellText(const char* key);
