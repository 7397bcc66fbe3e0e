#include "DlgMyProgress.h"

#include "KXLanHandle.h"

namespace {
const char* const kCaptionKey = "IDS_CDlgMyProgress_str1";
}

CDlgMyProgress::CDlgMyProgress(QWidget* parent) : CProgressDlgBase(parent)
{
    // The bar follows the bytes loaded; only the end of the load closes the window, since the last
    // file is still being read into the models when its bytes are all in.
    SetCompleteAtTotal(false);
    SetCancelAllowed(false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void CDlgMyProgress::SetLanHandlePoint(const CKXLanHandle* lan)
{
    const QString caption = lan ? lan->LoadIniString(QString::fromLatin1(kCaptionKey)) : QString();
    if (!caption.isEmpty())
        SetCaptionText(caption);
}
