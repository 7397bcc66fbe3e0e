// The parameter window: one tabbed view holding the parameter editor (tab 0), the
// modified-parameter log (tab 1), one group page per parameter group P00 to P99 (tabs 2 to 101)
// and a tip page (tab 102). The main frame makes it once per project, hides every tab but the tip
// and shows a tab when the user opens the parameter list, the log or a group of a drive in the
// project tree. The window hands the drive on to the editor and to a group page when they are
// opened, passes the drive's value changes to the editor and to the page of that group, and
// applies the values whose dependent limits a drive has checked.
//
// There is one window at a time; GetAllParaTabPane gives it. Everything here belongs to the user
// interface thread.
#pragma once

#include "Machine.h"
#include "ShellViews.h"

#include <QFont>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <array>

class CFormViewMould;
class CFormviewParaEdit;
class CFormviewModifyPara;

// The tip shown while no other tab is: one line, centred, its top at half the page's height.
class CFormViewTip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDialogId = 310;

    explicit CFormViewTip(QWidget* parent = nullptr);

    const QString& TipText() const { return text_; }
    const QFont& TipFont() const { return font_; }
    // Where the text is drawn in the current size (its bounding rectangle).
    QRect TextRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QString text_;
};

class CAllParaTabPane : public QTabWidget, public IParaTabView, public IMachineViews {
    Q_OBJECT

public:
    static constexpr int kGroups = 100;
    static constexpr int kFirstPage = 2;
    static constexpr int kTipTab = 102;
    static constexpr int kAllTabs = 103;

    CAllParaTabPane(QWidget* parent, const QString& model, const QString& version);
    ~CAllParaTabPane() override;

    // IParaTabView
    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override;
    void LoadGroupPage(int tab, CMachine* machine) override;
    int GetTabIndex(int view) const override;
    void ShowTab(int tab) override;
    void HideAllTabs() override;
    void SetActiveTab(int index) override;
    void UpdateValues(int code) override;
    void RefreshActivePage() override;
    IHelpView* ActivePageHelp() override;
    IHelpView* EditorHelp() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // IMachineViews: a drive's dependent-limit check ended in range.
    bool ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                           const QString& newText) override;

    // The group page last remembered as active by RefreshActivePage, or null.
    CFormViewMould* GetActivePage() const { return activePage_; }
    CFormViewMould* GetPage(int group) const;
    CFormviewParaEdit* Editor() const { return editor_; }
    CFormViewTip* Tip() const { return tip_; }
    CMachine* GetMachine() const { return pMachine; }
    QString Model() const { return model_; }
    QString Version() const { return version_; }
    bool IsTabShown(int tab) const { return tab >= 0 && tab < count() && isTabVisible(tab); }

private:
    CFormviewParaEdit* editor_ = nullptr;
    CFormviewModifyPara* log_ = nullptr;
    CFormViewTip* tip_ = nullptr;
    std::array<CFormViewMould*, kGroups> pages{};
    CMachine* pMachine = nullptr;
    CFormViewMould* activePage_ = nullptr;
    QString model_;
    QString version_;
};

CAllParaTabPane* GetAllParaTabPane();
void SetAllParaTabPane(CAllParaTabPane* pane);
// The model and function-code version the next parameter window is made for.
void SetParaTabModel(const QString& model, const QString& version);
