// What the tests of the parameter window and its group pages share: the fixture of the real main
// frame with the simulated KV300 "pump" and VQ7400 "fan" (EditorProject), ways to open a group,
// click, tick and type on a page, and recorders of the marked list, the value dialogs and the
// reads a drive queues.
#pragma once

#include "AllParaTabPane.h"
#include "FormViewMould.h"
#include "MainFrame.h"
#include "ParamsTestSupport.h"
#include "TreeClickSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace grouppagetest {

using namespace paramstest;
using namespace paramkit;

// The marked-parameters list as the pages see it, showing `machine`.
class MarkedList : public IMarkedParaView {
public:
    explicit MarkedList(CMachine* shown = nullptr) : machine(shown) { SetFormViewSelectPara(this); }
    ~MarkedList() override { SetFormViewSelectPara(nullptr); }
    void AddMarked(int g, int i) override { Add("AddMarked", g, i); }
    void RemoveMarked(int g, int i) override { Add("RemoveMarked", g, i); }
    void MarkWritten(int g, int i) override { Add("MarkWritten", g, i); }
    void ClearWritten(int g, int i) override { Add("ClearWritten", g, i); }
    CMachine* GetMachine() const override { return machine; }
    std::vector<std::string> calls;
    CMachine* machine = nullptr;

private:
    void Add(const char* op, int g, int i) { calls.push_back(std::string(op) + " " + CodeText(g, i).toStdString()); }
};

// The bit editor answers with a value of its own; the password dialog only counts.
class Dialogs : public IGroupPageDialogs {
public:
    Dialogs() : before_(SetGroupPageDialogs(this)) {}
    ~Dialogs() override { SetGroupPageDialogs(before_); }
    bool EditBits(QWidget*, unsigned value, int code, const QString&, const QString&, unsigned* result) override
    {
        edited.push_back({value, code});
        *result = answer;
        return true;
    }
    void SetPassword(QWidget*, CMachine* machine) override { passwords.push_back(machine); }
    struct Edit {
        unsigned value;
        int code;
    };
    std::vector<Edit> edited;
    std::vector<CMachine*> passwords;
    unsigned answer = 0;

private:
    IGroupPageDialogs* before_;
};

// Every one-shot read a drive queues.
class Reads : public IMachineTaskObserver {
public:
    Reads() { SetMachineTaskObserver(this); }
    ~Reads() override { SetMachineTaskObserver(nullptr); }
    void OnTaskQueued(const CMachine* machine, const tagTaskItem& task, bool accepted) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (accepted && task.byFunCode == 3 && task.nPeriod == 0)
            reads_.push_back({machine, task.nRegister, task.nCount});
    }
    void OnTasksModified(const CMachine*, const tagUserAction&, u16, bool) override {}
    int Within(const CMachine* m, int from, int to)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(std::count_if(reads_.begin(), reads_.end(), [&](const Read& r) {
            return r.machine == m && r.reg >= from && r.reg + r.count - 1 <= to;
        }));
    }

private:
    struct Read {
        const CMachine* machine;
        int reg, count;
    };
    std::mutex lock_;
    std::vector<Read> reads_;
};

class GroupPages : public EditorProject {
protected:
    CAllParaTabPane* Pane() const { return GetAllParaTabPane(); }
    // Opens group g of drive d in the project tree.
    CFormViewMould* Open(int drive, int group)
    {
        frame->OpenTreeItem(drive, CMainFrame::kKindGroupFirst + group, QString());
        Settle();
        return Pane() ? Pane()->GetPage(group) : nullptr;
    }
    static QString Cell(CFormViewMould* page, int index, int column)
    {
        return page->GetTree()->GetItemText(page->RowOf(index), column);
    }
    // Silently changes a stored value, as a read answer would before its notification.
    static void Store(CMachine* m, int g, int i, u16 value)
    {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        m->values[g][i] = value;
    }
    void Click(CFormViewMould* page, int index, int column, bool twice = false)
    {
        CTreeListCtrl* tree = page->GetTree();
        const HTREEITEM item = page->RowOf(index);
        tree->EnsureVisible(item, column);
        Settle();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(item, column, &r, 0x80));
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    // Clicks the check box of a row.
    void ClickCheckBox(CFormViewMould* page, int index)
    {
        treeclick::ClickRowPart(page->GetTree(), page->RowOf(index), TVHT_ONITEMSTATEICON, 0);
    }
    // Types a text into the value cell of a row and presses Return.
    void Type(CFormViewMould* page, int index, const QString& text)
    {
        treeclick::TypeInCell(page->GetTree(), page->RowOf(index), CFormViewMould::kValueColumn, text);
    }
    // Opens the project again over the open one; the old parameter window goes as the program's
    // event loop lets it go, after the new one was made.
    void ReopenProject()
    {
        CAllParaTabPane* old = Pane();
        ASSERT_TRUE(frame->OpenStartupProject(projectPath));
        ASSERT_TRUE(BothConnected());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        ASSERT_NE(Pane(), nullptr);
        ASSERT_NE(Pane(), old);
    }
    bool Enabled(CFormViewMould* page, int id)
    {
        CCmdUI ui(id);
        page->OnUpdateCommand(&ui);
        return ui.IsEnabled();
    }
    std::vector<QString> Asked() const
    {
        std::vector<QString> out;
        for (const MsgRequest& r : app->box.Asked())
            out.push_back(r.text);
        return out;
    }
    // Reads Pgg.ii back from the simulated drive: the stored value is first forgotten, so only the
    // drive's answer can bring the value back.
    bool DriveHolds(CMachine* m, int g, int i, u16 value)
    {
        Store(m, g, i, static_cast<u16>(value + 1));
        m->ReadBlock(m->IndexToAddress(g, i), 0, 1);
        return WaitForValue(m, g, i, value);
    }
};

} // namespace grouppagetest
