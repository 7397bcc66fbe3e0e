// What the tests of the write path share: the project of the parameter-view tests (a simulated
// KV300 "pump" and VQ7400 "fan" over Modbus-TCP, opened through the main frame), the drive messages
// on their way to the frame, the writes the drives queue, the drives' modify records, and an
// editor of its own in a window of its own on which a test types values.
#pragma once

#include "DlgHex.h"
#include "DlgSetPassWord.h"
#include "FormviewModifyPara.h"
#include "ParamWritePath.h"
#include "ParamsTestSupport.h"
#include "TreeClickSupport.h"

#include <QLineEdit>

#include <mutex>

namespace writetest {

using namespace paramstest;
using namespace paramkit;

// Every drive message and piece of user-interface work on its way to the frame's sink.
class MessageLog : public IMachineNotifySink {
public:
    MessageLog() : next_(GetMachineNotifyWindow()) { SetMachineNotifyWindow(this); }
    ~MessageLog() override { SetMachineNotifyWindow(next_); }
    // After the program (and its sink) is gone: nothing to hand on to or to give back.
    void Detach() { next_ = nullptr; }
    void PostMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            messages_.push_back({message, machine, lParam});
        }
        if (next_)
            next_->PostMachineMessage(message, machine, serial, lParam);
    }
    void PostToUiThread(std::function<void()> work) override
    {
        if (next_)
            next_->PostToUiThread(std::move(work));
    }
    int Count(unsigned message, const CMachine* machine, std::int64_t lParam)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [&](const Message& m) {
            return m.message == message && m.machine == machine && m.lParam == lParam;
        }));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.clear();
    }

private:
    struct Message {
        unsigned message;
        const CMachine* machine;
        std::int64_t lParam;
    };
    IMachineNotifySink* next_;
    std::mutex lock_;
    std::vector<Message> messages_;
};

// The single-register writes the drives' links took.
class WriteLog : public IMachineTaskObserver {
public:
    WriteLog() { SetMachineTaskObserver(this); }
    ~WriteLog() override { SetMachineTaskObserver(nullptr); }
    void OnTaskQueued(const CMachine* machine, const tagTaskItem& task, bool accepted) override
    {
        if (!accepted || task.byFunCode != 6)
            return;
        std::lock_guard<std::mutex> guard(lock_);
        writes_.push_back({machine, task.nRegister, task.wData[0]});
    }
    void OnTasksModified(const CMachine*, const tagUserAction&, u16, bool) override {}
    struct Write {
        const CMachine* machine;
        int reg;
        unsigned value;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> To(const CMachine* machine, int reg)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Write> out;
        for (const Write& w : writes_)
            if (w.machine == machine && w.reg == reg)
                out.push_back(w);
        return out;
    }
    std::vector<Write> Of(const CMachine* machine)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Write> out;
        for (const Write& w : writes_)
            if (w.machine == machine)
                out.push_back(w);
        return out;
    }

private:
    std::mutex lock_;
    std::vector<Write> writes_;
};

// A modify record as the drive's file holds it.
struct Record {
    int strings = 0;
    std::string time;
    int values = 0;
    int code = 0;
    int newRaw = 0;
    int oldRaw = 0;
};

inline std::vector<Record> RecordsOf(CMachine* m)
{
    std::vector<Record> out;
    std::lock_guard<std::recursive_mutex> guard(m->Lock());
    CConverterFile* file = m->GetConverterFile();
    for (int k = 0; file && k < file->GetModifyCount(); ++k) {
        const tagValueInfo* r = file->GetModify(k);
        out.push_back({r->nStrCount, r->nStrCount > 0 ? r->strText[0] : std::string(), r->nValCount, r->nValue[0],
                       r->nValue[1], r->nValue[2]});
    }
    return out;
}

inline bool IsChangeTime(const std::string& text)
{
    return std::regex_match(text, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// Clicks the value of Pgg.ii in an editor, opens its edit box, replaces the text and presses Enter.
inline void TypeValue(CFormviewParaEdit* editor, int g, int i, const QString& text)
{
    treeclick::TypeInCell(editor->GetTree(), editor->ItemOf(g, i), CFormviewParaEdit::kValueColumn, text);
}

class WritePathProject : public EditorProject {
protected:
    void SetUp() override
    {
        EditorProject::SetUp();
        if (HasFatalFailure())
            return;
        messages = std::make_unique<MessageLog>();
        writes = std::make_unique<WriteLog>();
        views.StandIn(nullptr);
    }
    void TearDown() override
    {
        CDlgHex::SetModalHook({});
        CDlgSetPassWord::SetModalHook({});
        for (int g = 0; g < 100; ++g)
            SetGroupPage(g, nullptr);
        editor.reset();
        // The drives stop with the program before the log goes: their threads post to it.
        EditorProject::TearDown();
        writes.reset();
        if (messages)
            messages->Detach();
        messages.reset();
    }

    // An editor of the test's own in a window of its own, showing drive d with every group open.
    void OpenEditor(int d)
    {
        editor = std::make_unique<CFormviewParaEdit>();
        editor->resize(1200, 700);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->LoadMachine(Drive(d));
        editor->RefreshDisplay();
        views.machine = Drive(d);
        tree = editor->GetTree();
        editor->OnExpandAll();
        Settle();
    }
    QPoint CellCentre(HTREEITEM item, int column) { return treeclick::CellCentre(tree, item, column); }
    void Click(HTREEITEM item, int column) { treeclick::ClickCell(tree, item, column); }
    void DoubleClick(HTREEITEM item, int column)
    {
        const QPoint at = CellCentre(item, column);
        // The press of a double click is a click first.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    void Type(int g, int i, const QString& text) { TypeValue(editor.get(), g, i, text); }
    QString Cell(int g, int i) { return tree->GetItemText(editor->ItemOf(g, i), CFormviewParaEdit::kValueColumn); }
    bool Painted(int g, int i)
    {
        return tree->GetItemBkColor(editor->ItemOf(g, i), CFormviewParaEdit::kValueColumn) == kWrittenCell;
    }
    // Drops the stored value, reads the register once and waits for the drive's answer: the value
    // the simulated drive holds.
    bool DriveHolds(CMachine* m, int g, int i, unsigned value)
    {
        m->SetValue(g, i, static_cast<u16>(value ^ 0x5A5A));
        m->ReadBlock(m->IndexToAddress(g, i), 0, 1);
        return WaitForValue(m, g, i, value);
    }
    static std::int64_t LimitError(int g, int i)
    {
        return (static_cast<std::int64_t>(g) << 24) | (static_cast<std::int64_t>(i) << 16) | COMM_EVT_LIMIT_ERROR;
    }
    static std::int64_t NotQueued(int reg) { return (static_cast<std::int64_t>(reg) << 16) | COMM_EVT_TASK_REFUSED; }

    std::unique_ptr<MessageLog> messages;
    std::unique_ptr<WriteLog> writes;
    std::unique_ptr<CFormviewParaEdit> editor;
    CTreeListCtrl* tree = nullptr;
    RecordingViews views;
};

} // namespace writetest
