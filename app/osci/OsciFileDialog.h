// The file dialogs of the oscilloscope's file commands: which file to open, where to save. The
// program shows Qt's file dialog; tests install a service of their own that answers the requests
// and records them.
//
// User interface thread only.
#pragma once

#include <QString>

class QWidget;

struct tagOsciFileRequest {
    bool bSave = false;       // a save dialog (asks before overwriting); else an open dialog
    QString strFolder;        // the folder it starts in
    QString strFilter;        // Qt name filters, separated by ";;"
    QString strDefaultSuffix; // added by the dialog to a name typed without one (save dialogs)
    bool operator==(const tagOsciFileRequest&) const = default;
};

class IOsciFileDialog {
public:
    virtual ~IOsciFileDialog() = default;
    // The chosen path; empty when the user cancelled.
    virtual QString Ask(const tagOsciFileRequest& request, QWidget* parent) = 0;
};

// Replaces the service (null: Qt's file dialog again) and returns the one before. The service must
// outlive its installation.
IOsciFileDialog* SetOsciFileDialog(IOsciFileDialog* service);

// The Qt name filters of a filter text made of description and pattern pairs, each followed by
// "|" ("Trend files (*.osc)|*.osc|CSV|*.csv;*.txt||"). A description that already ends with its
// patterns in parentheses is kept as it stands; any other gets them added.
QString OsciQtFileFilter(const QString& pairs);
