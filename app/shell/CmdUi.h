// Command states of menu items and toolbar buttons, as the windows that own the commands report
// them: enabled or not, a check mark, and sometimes a text of their own. A command whose owner
// has no update handler for it stays enabled.
#pragma once

#include <QString>

class CCmdUI {
public:
    explicit CCmdUI(int id = 0) : id_(id) {}

    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(bool on = true) { checked_ = on; }
    void SetText(const QString& text)
    {
        text_ = text;
        textSet_ = true;
    }

    bool IsEnabled() const { return enabled_; }
    bool IsChecked() const { return checked_; }
    bool HasText() const { return textSet_; }
    const QString& Text() const { return text_; }

private:
    int id_;
    bool enabled_ = true;
    bool checked_ = false;
    bool textSet_ = false;
    QString text_;
};

// A window that owns commands: it says their states.
class ICmdUiTarget {
public:
    virtual ~ICmdUiTarget() = default;
    // Fills ui for the command; false when there is no update handler for it.
    virtual bool OnUpdateCommand(int id, CCmdUI& ui) = 0;
};

// The window whose status bar shows the prompts of menu items and toolbar buttons.
class IMessageStringTarget {
public:
    virtual ~IMessageStringTarget() = default;
    // Shows text in the prompt pane; an empty text clears it.
    virtual void SetMessageText(const QString& text) = 0;
    // Shows the idle prompt.
    virtual void ShowIdlePrompt() = 0;
};
