// The program's toolbar: tool tips and status-bar prompts of its buttons come from the language
// handler by command id, looked up on every hover so that they follow the current language, and
// the states of its buttons (enabled, ticked) are asked of the toolbar's owner: the owner set for
// it, else its parent. The main window uses it for its toolbar, the oscilloscope's channel list
// for its own.
//
// A button's prompt goes to the status bar of the window the toolbar belongs to while the pointer
// is over it: once per button entered, empty over a gap, a separator or a button without a key,
// and the idle prompt when the pointer leaves the toolbar.
#pragma once

#include <QToolBar>

#include <functional>
#include <vector>

class CCmdUI;
class CKXLanHandle;
class ICmdUiTarget;
class IMessageStringTarget;

class CMFCToolBarToolTip : public QToolBar {
    Q_OBJECT

public:
    // lan: the texts (the application's when null); it must outlive the toolbar.
    explicit CMFCToolBarToolTip(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    // Appends one button per id in order, 0 being a separator; actionOf gives the action of an id
    // (a button without one is left out).
    void LoadToolBar(const std::vector<int>& ids, const std::function<QAction*(int)>& actionOf);

    // The language key of a command's tip, null for a command without one.
    static const char* KeyOf(int id);
    // True when the command's key is also its status-bar prompt (every keyed command but exit).
    static bool HasPromptKey(int id);
    // The texts, looked up now.
    QString TipText(int id) const;
    QString PromptText(int id) const;

    // The window whose commands these are; null: the toolbar's parent.
    void SetOwner(QObject* owner) { owner_ = owner; }
    QObject* GetOwner() const;
    // Where prompts go; null: the window the toolbar belongs to.
    void SetPromptTarget(IMessageStringTarget* target) { promptTarget_ = target; }

    // The button (index among the toolbar's actions, separators counted) at a point of the
    // toolbar, or -1.
    int HitTest(const QPoint& pos) const;
    // The command of button index, 0 for a separator or none.
    int CommandAt(int index) const;
    int LastIndex() const { return lastIndex_; }

    void OnMouseMove(const QPoint& pos);
    void OnMouseLeave();
    // The tip of button index: text becomes the key's text when the command has a key (and the
    // status bar shows it too), else it stays as given. Always true: the tip is shown.
    bool OnUserToolTip(int index, QString& text);
    // Asks the owner for the state of every button.
    void OnUpdateCmdUI();

protected:
    void actionEvent(QActionEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    IMessageStringTarget* PromptTarget() const;
    const CKXLanHandle* Lan() const;
    int IndexOfWidget(const QWidget* widget) const;

    const CKXLanHandle* lan_;
    QObject* owner_ = nullptr;
    IMessageStringTarget* promptTarget_ = nullptr;
    int lastIndex_ = -1;
};
