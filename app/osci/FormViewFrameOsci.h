// The oscilloscope window: one child frame of the main window's document area, split into the
// plot view above (6/7 of the height when it opens) and the channel list bar with its toolbar
// below. The user cannot close it: it lives as long as the project's views, and the main frame
// ends it when the project closes.
#pragma once

#include "ChildFrame.h"

class QSplitter;
class CFormviewOsciView;
class CFormviewOsciListBar;

class CFormViewFrameOsci : public CChildFrame {
    Q_OBJECT

public:
    explicit CFormViewFrameOsci(QWidget* parent = nullptr);
    ~CFormViewFrameOsci() override;

    // Makes the splitter with the plot view and the list bar; false when any of them cannot be
    // made.
    bool OnCreateClient();

    QSplitter* Splitter() const { return m_wndSplitter; }
    CFormviewOsciView* View() const;
    CFormviewOsciListBar* ListBar() const;

    // The rows divided as full screen wants them: the plot 4/7 and the list 3/7 of the client
    // height.
    void DivideRowsForFullScreen();
    // The heights of the plot row and the list row for a client height: 4/7 and 3/7.
    static void FullScreenRows(int clientHeight, int* plot, int* list);

    // The oscilloscope frame the widget lies in, or null.
    static CFormViewFrameOsci* Of(const QWidget* widget);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSplitter* m_wndSplitter = nullptr;
    bool m_bRowsSet = false;
};

// The oscilloscope's frame, made and filled; null when it cannot be made.
CFormViewFrameOsci* MakeOsciFrame();
