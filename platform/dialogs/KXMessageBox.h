// The one message-box service of the program. Every message a window shows goes through
// KXMessageBox: the caption is the program title (or "Error" while no language is loaded), the
// buttons are OK, OK/Cancel or Yes/No, and the icon is the one the caller names. The service
// behind it is replaceable, so that flow tests answer messages from a script that also records
// what was asked, while the program shows real QMessageBox windows.
//
// Threads: UI thread only. Worker threads never show messages; they post to a window that does.
#pragma once

#include <QString>

#include <deque>
#include <vector>

class QWidget;

enum class MsgButtons { Ok, OkCancel, YesNo };

// Default: the platform's choice when a caller names none, a warning for OK and OK/Cancel and a
// question for Yes/No.
enum class MsgIcon { Default, None, Information, Warning, Error, Question };

enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MsgRequest {
    QString caption;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None; // never Default: KXMessageBox resolves it first
    bool operator==(const MsgRequest&) const = default;
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows the message modally and returns the user's answer.
    virtual MsgAnswer Ask(const MsgRequest& request, QWidget* parent) = 0;
};

// Real message boxes. Escape and the close box answer OK, Cancel or No.
class CQtMessageBox final : public IMessageBox {
public:
    MsgAnswer Ask(const MsgRequest& request, QWidget* parent) override;
};

// Answers from a script, in order, and records every request. A request the script has no
// answer left for gets what Escape would give (OK, Cancel or No) and is counted as unscripted.
class CScriptedMessageBox final : public IMessageBox {
public:
    CScriptedMessageBox() = default;
    explicit CScriptedMessageBox(std::initializer_list<MsgAnswer> answers) : answers_(answers) {}
    void Then(MsgAnswer answer) { answers_.push_back(answer); }
    MsgAnswer Ask(const MsgRequest& request, QWidget* parent) override;

    const std::vector<MsgRequest>& Asked() const { return asked_; }
    int Unscripted() const { return unscripted_; }
    int AnswersLeft() const { return static_cast<int>(answers_.size()); }

private:
    std::deque<MsgAnswer> answers_;
    std::vector<MsgRequest> asked_;
    int unscripted_ = 0;
};

// The caption of every message: "Error" until start-up has loaded a language and set the
// program title.
void SetMessageBoxCaption(const QString& caption);
QString GetMessageBoxCaption();

// Replaces the service (nullptr: real message boxes again) and returns the one before. The
// service must outlive its installation.
IMessageBox* SetMessageBoxService(IMessageBox* service);

// Shows text with the current caption through the current service.
MsgAnswer KXMessageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::Default,
                       QWidget* parent = nullptr);
// The same with a caption of the caller's own (a question that names its subject).
MsgAnswer KXMessageBoxWithCaption(const QString& text, const QString& caption, MsgButtons buttons = MsgButtons::Ok,
                                  MsgIcon icon = MsgIcon::Default, QWidget* parent = nullptr);

// Installs a service for the lifetime of a scope (a test's script) and restores the one before.
class CMessageBoxScope {
public:
    explicit CMessageBoxScope(IMessageBox* service) : previous_(SetMessageBoxService(service)) {}
    ~CMessageBoxScope() { SetMessageBoxService(previous_); }
    CMessageBoxScope(const CMessageBoxScope&) = delete;
    CMessageBoxScope& operator=(const CMessageBoxScope&) = delete;

private:
    IMessageBox* previous_;
};
