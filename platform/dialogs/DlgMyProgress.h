// The progress window of a drive-type database load. The loader's threads give it the total size
// of the files, the size loaded so far and the end of the load; it closes when the load has
// ended, also when that happened before it was shown. It cannot be cancelled.
#pragma once

#include "ProgressDlgBase.h"

class CKXLanHandle;

class CDlgMyProgress : public CProgressDlgBase {
    Q_OBJECT

public:
    explicit CDlgMyProgress(QWidget* parent = nullptr);

    // Takes the caption from the language handler; the handler must outlive the dialog.
    void SetLanHandlePoint(const CKXLanHandle* lan);

    // Any thread.
    void SetProgressRange(int total) { SetTotal(total); }
    void SetProgressPos(int position) { MovePosTo(position); }
    // The load has ended: the dialog closes (at once, or as soon as it shows).
    void PostDone() { RequestDone(); }
};
