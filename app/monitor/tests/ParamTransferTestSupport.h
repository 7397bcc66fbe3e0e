// What the tests of the panel's parameter export and import share: scripted file dialogs and
// file-type choices, answers for the download choice dialog, and function-code files made by hand.
#pragma once

#include "DlgFileType.h"
#include "DlgProgress.h"
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "ParamTransferCommands.h"
#include "QtDialogTestSupport.h"

#include <filebase/DataFile.h>

#include <QFile>

#include <deque>
#include <string>
#include <vector>

namespace transfertest {

// File dialogs answered from a script: each call takes the next path (empty: Cancel); a call the
// script has no path for is cancelled. Every call is recorded.
class ScriptedFileDialogs : public IParamFileDialogs {
public:
    ScriptedFileDialogs() : before_(SetParamFileDialogs(this)) {}
    ~ScriptedFileDialogs() override { SetParamFileDialogs(before_); }

    void Then(const QString& path) { paths_.push_back(path); }
    QString SaveFileName(QWidget*, bool csv) override
    {
        calls.push_back(csv ? "save csv" : "save dat");
        return Next();
    }
    QString OpenFileName(QWidget*) override
    {
        calls.push_back("open");
        return Next();
    }

    std::vector<std::string> calls;

private:
    QString Next()
    {
        if (paths_.empty())
            return QString();
        QString p = paths_.front();
        paths_.pop_front();
        return p;
    }
    IParamFileDialogs* before_;
    std::deque<QString> paths_;
};

// The file-type chooser answers with this type (0: closed without a choice) while it lives.
class ChooserAnswers {
public:
    explicit ChooserAnswers(int type)
    {
        CDlgFileType::SetModalHook([this, type](CDlgFileType& d) {
            ++shown;
            d.SetChosen(type);
            if (type == CDlgFileType::kDat || type == CDlgFileType::kCsv)
                d.accept();
            else
                d.reject();
            return d.result();
        });
    }
    ~ChooserAnswers() { CDlgFileType::SetModalHook(nullptr); }
    int shown = 0;
};

// The download choice dialog: `choose` runs on it once it shows, then OK (or Cancel).
class ChoiceAnswers {
public:
    ChoiceAnswers(std::function<void(CDownloadDlg*)> choose, bool ok)
        : watcher_([choose = std::move(choose), ok](CDownloadDlg* d) {
              if (choose)
                  choose(d);
              if (ok)
                  d->OnOK();
              else
                  d->reject();
          })
    {}
    int Count() const { return watcher_.Count(); }

private:
    WhenShown<CDownloadDlg> watcher_;
};

// The rows of every transfer result dialog shown, as "Pgg.ii" codes; each dialog is closed.
class ResultRows {
public:
    ResultRows()
        : watcher_([this](CDlgUpDownResult* d) {
              CTreeListCtrl* tree = d->TreeList();
              for (HTREEITEM row = tree->GetFirstItem(); row; row = tree->GetNextSiblingItem(row))
                  codes.push_back(tree->GetItemText(row, 0).toStdString());
              d->reject();
          })
    {}
    int Count() const { return watcher_.Count(); }
    std::vector<std::string> codes;

private:
    WhenShown<CDlgUpDownResult> watcher_;
};

// A function-code file of these records: the header text, then (group, index, flag, value).
struct Rec {
    int group, index, flag, value;
};
inline bool WriteDat(const QString& path, const std::string& header, const std::vector<Rec>& recs)
{
    CDataFile file;
    if (file.Open(QFile::encodeName(path).toStdString(), true) != ERR_OK)
        return false;
    tagValueInfo h;
    h.nStrCount = 1;
    h.nValCount = 0;
    h.strText[0] = header;
    bool ok = file.AddTip(h, false, false);
    for (const Rec& r : recs) {
        tagValueInfo v;
        v.nValCount = 2;
        v.nValue[0] =
            static_cast<int32_t>((static_cast<std::uint32_t>(r.group) << 24) |
                                 (static_cast<std::uint32_t>(r.index) << 16) | static_cast<std::uint32_t>(r.flag));
        v.nValue[1] = r.value;
        ok = ok && file.AddTip(v, false, false);
    }
    ok = ok && file.Save();
    file.Close();
    return ok;
}

// The records of a function-code file: (group, index, flag, value) after the header; the header
// text in `header`.
inline std::vector<Rec> ReadDat(const QString& path, std::string* header = nullptr)
{
    std::vector<Rec> out;
    CDataFile file;
    if (file.Open(QFile::encodeName(path).toStdString(), false) != ERR_OK)
        return out;
    for (int i = 0; i < file.GetTipCount(); ++i) {
        const tagValueInfo* t = file.GetTip(i);
        if (i == 0) {
            if (header)
                *header = t->nStrCount > 0 ? t->strText[0] : std::string();
            continue;
        }
        const auto head = static_cast<std::uint32_t>(t->nValue[0]);
        out.push_back({static_cast<int>(head >> 24), static_cast<int>((head >> 16) & 0xFF),
                       static_cast<int>(head & 0xFF), t->nValue[1]});
    }
    return out;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace transfertest
