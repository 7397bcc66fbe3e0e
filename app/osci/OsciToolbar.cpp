// The oscilloscope toolbar on the channel list bar: its buttons with their pictures and tips, the
// enable and check rule of every command, and the commands whose work the bar and the plot view
// do here (run, pause, stop, paging, box zoom, fault waveform, printing, preview, full screen).
// The other buttons call the handler their own part of the window gives them.
#include "DlgPrintPre.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MFCToolBarToolTip.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ModelTexts.h"
#include "OsciUiHelpers.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kToolBarId = 382;
constexpr int kButtonSize = 20;
using osciui::kToolBarHeight;
// Milliseconds between two refreshes of the buttons' state.
constexpr int kUpdatePeriod = 100;

// The pictures of the buttons, drawn for this program: simple dark glyphs on 20 x 20 pixels.
QIcon ToolIcon(int id)
{
    QPixmap pixmap(kButtonSize, kButtonSize);
    // A new pixmap starts with undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 60, 110);
    const QColor accent(200, 60, 40);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(ink);
    // Fills a triangle in the box x0..x1 by y0..y1 with its tip at half height, on the right edge
    // or on the left. The values 6, 15, 4, 16 pointing right give the corners (6,4), (15,10) and
    // (6,16).
    auto triangle = [&](int x0, int x1, int y0, int y1, bool right) {
        const int mid = (y0 + y1) / 2;
        QPolygon poly;
        if (right)
            poly << QPoint(x0, y0) << QPoint(x1, mid) << QPoint(x0, y1);
        else
            poly << QPoint(x1, y0) << QPoint(x0, mid) << QPoint(x1, y1);
        p.drawPolygon(poly);
    };
    switch (id) {
    case 32797:
        p.setBrush(QColor(40, 140, 60));
        p.setPen(QColor(40, 140, 60));
        triangle(6, 15, 4, 16, true);
        break;
    case 32798:
        p.drawRect(5, 4, 3, 12);
        p.drawRect(12, 4, 3, 12);
        break;
    case 32799:
        p.setBrush(accent);
        p.setPen(accent);
        p.drawRect(5, 5, 10, 10);
        break;
    case 32800:
        p.drawRect(4, 4, 2, 12);
        triangle(7, 16, 4, 16, false);
        break;
    case 32801:
        triangle(3, 10, 5, 15, false);
        triangle(10, 17, 5, 15, false);
        break;
    case 32802:
        triangle(3, 10, 5, 15, true);
        triangle(10, 17, 5, 15, true);
        break;
    case 32803:
        triangle(4, 13, 4, 16, true);
        p.drawRect(14, 4, 2, 12);
        break;
    case 32804:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawRect(3, 3, 14, 14);
        p.setPen(QPen(ink, 2));
        p.drawLine(8, 10, 12, 10);
        p.drawLine(10, 8, 10, 12);
        break;
    case 32805:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 3, 14, 14);
        p.drawLine(10, 10, 10, 5);
        p.drawLine(10, 10, 14, 10);
        break;
    case 32806: {
        p.setBrush(Qt::NoBrush);
        QPainterPath up;
        up.moveTo(2, 10);
        up.cubicTo(6, 0, 8, 0, 10, 10);
        up.cubicTo(12, 20, 14, 20, 18, 10);
        p.drawPath(up);
        p.setPen(QPen(accent, 1.5));
        QPainterPath down;
        down.moveTo(2, 10);
        down.cubicTo(6, 20, 8, 20, 10, 10);
        down.cubicTo(12, 0, 14, 0, 18, 10);
        p.drawPath(down);
        break;
    }
    case 32807:
        p.setPen(QPen(ink, 3));
        p.drawLine(10, 4, 10, 16);
        p.drawLine(4, 10, 16, 10);
        break;
    case 32808:
        p.setPen(QPen(accent, 3));
        p.drawLine(4, 10, 16, 10);
        break;
    case 32809:
        triangle(4, 16, 3, 11, false);
        p.drawRect(8, 10, 4, 7);
        break;
    case 32810: triangle(4, 16, 3, 11, false); break;
    case 32811: {
        p.setBrush(QColor(230, 170, 20));
        p.setPen(QColor(160, 110, 0));
        QPolygon bolt;
        bolt << QPoint(11, 2) << QPoint(5, 11) << QPoint(9, 11) << QPoint(8, 18) << QPoint(15, 8) << QPoint(11, 8);
        p.drawPolygon(bolt);
        break;
    }
    case 32844:
        p.setBrush(QColor(230, 190, 90));
        p.setPen(QColor(150, 110, 30));
        p.drawRect(3, 6, 14, 10);
        p.drawRect(3, 4, 6, 2);
        break;
    case 32845:
        p.drawRect(4, 4, 12, 12);
        p.setBrush(Qt::white);
        p.drawRect(7, 4, 6, 4);
        break;
    case 32907:
        p.setBrush(Qt::white);
        p.drawRect(4, 3, 10, 14);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(9, 9, 6, 6);
        p.drawLine(14, 14, 17, 17);
        break;
    case 32906:
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 8, 6);
        p.setBrush(ink);
        p.drawRect(3, 9, 14, 6);
        break;
    case 32908:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 50, 50));
        p.drawEllipse(3, 3, 7, 7);
        p.setBrush(QColor(50, 170, 60));
        p.drawEllipse(10, 3, 7, 7);
        p.setBrush(QColor(50, 80, 220));
        p.drawEllipse(6, 10, 7, 7);
        break;
    case 32846:
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 14, 14);
        p.drawLine(6, 6, 14, 14);
        p.drawLine(14, 6, 6, 14);
        break;
    case 32914: {
        QPolygon card;
        card << QPoint(5, 3) << QPoint(12, 3) << QPoint(15, 6) << QPoint(15, 17) << QPoint(5, 17);
        p.drawPolygon(card);
        p.setPen(Qt::white);
        p.drawLine(8, 4, 8, 7);
        p.drawLine(11, 4, 11, 7);
        break;
    }
    // An id without a picture gets a fully transparent icon.
    default: break;
    }
    return QIcon(pixmap);
}

// These are the ids for which OnUpdateCommand sets a check. A new check button needs both an entry
// here, to make its action checkable, and a SetCheck rule there.
bool IsCheckButton(int id) { return id == 32804 || id == 32806 || id == 32846; }

} // namespace

const std::vector<int>& CFormviewOsciListBar::ToolBarIds()
{
    // The order is the order on the bar, and a 0 separates two groups. The list is built on the
    // first call and lives as long as the program, so the returned reference stays valid.
    static const std::vector<int> ids = {32797, 32798, 32799, 0,     32800, 32801, 32802, 32803, 0,     32804,
                                         32805, 32806, 0,     32807, 32808, 0,     32809, 32810, 0,     32811,
                                         0,     32844, 32845, 0,     32907, 32906, 32908, 0,     32846, 32914};
    return ids;
}

void CFormviewOsciListBar::CreateToolBar()
{
    m_toolBar = new CMFCToolBarToolTip(this);
    m_toolBar->setObjectName(QStringLiteral("OsciToolBar"));
    m_toolBar->setProperty("ctrlId", kToolBarId);
    m_toolBar->setIconSize(QSize(kButtonSize, kButtonSize));
    m_toolBar->setFixedHeight(kToolBarHeight);
    m_toolBar->setContentsMargins(4, 4, 0, 0);
    m_toolBar->SetOwner(this);
    // One action is made for each real id and kept in m_actions; the separators get none.
    for (int id : ToolBarIds()) {
        if (id == 0)
            continue;
        // The tip's text is the button's text too, so that the buttons a narrow bar moves into
        // its overflow menu are listed by name.
        const char* key = CMFCToolBarToolTip::KeyOf(id);
        auto* action = new QAction(ToolIcon(id), key ? ModelText(QString::fromLatin1(key)) : QString(), this);
        // The action carries its command id as data and reports to OnCommand with the same id, so
        // every button takes one common path.
        action->setData(id);
        action->setCheckable(IsCheckButton(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
    }
    // The actions are made before this call, so the lookup given to the tool bar can find them. It
    // returns null for an id that has none.
    m_toolBar->LoadToolBar(ToolBarIds(), [this](int id) { return CommandAction(id); });
    // The bar goes above whatever the layout already holds. With another kind of layout, or none,
    // it is not put into one.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertWidget(0, m_toolBar);
    // The buttons follow the state as the window's idle time did.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CFormviewOsciListBar::UpdateToolBar);
    timer->start(kUpdatePeriod);
    // Sets the buttons right at once instead of after the first timer period.
    UpdateToolBar();
}

QAction* CFormviewOsciListBar::CommandAction(int id) const
{
    // Uses find, not the index operator, so asking for an unknown id adds no empty entry.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CFormviewOsciListBar::UpdateToolBar()
{
    if (m_toolBar)
        m_toolBar->OnUpdateCmdUI();
}

void CFormviewOsciListBar::SetCommandHandler(int id, std::function<void()> handler)
{
    // An empty function takes the handler away. No empty one is ever stored here, which is why
    // OnCommand can call what it finds without a further test.
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

// Holds the enable and check rule of each command; true means the id is known here. The tool bar's
// refresh and OnCommand share these rules, so a change here alters both how a button looks and
// whether its command runs.
bool CFormviewOsciListBar::OnUpdateCommand(int id, CCmdUI& ui)
{
    const CFormviewOsciView* view = m_pView.data();
    // The running flag is atomic and is read once, so all the rules below judge by the same value
    // even if it changes meanwhile.
    const bool running = view && view->m_bRunning.load() != 0;
    const bool paused = view && view->m_bPaused != 0;
    const COsciChannelSet* set = GetOsciChannelSet();
    const int channels = set->nChannelCount;
    // The trend is only read here. Without a view its three numbers stay 0, which disables both
    // paging buttons.
    const CTrend* trend = view ? &const_cast<CFormviewOsciView*>(view)->Trend() : nullptr;
    const int v = trend ? trend->GetViewPos() : 0;
    const int s = trend ? trend->GetSamplesPerScreen() : 0;
    const int f = trend ? trend->GetFillCount() : 0;
    // Without a view this is record 1 of 0: neither 1 > 1 nor 1 < 0 holds, so both record buttons
    // are disabled.
    const int record = view ? view->m_nRecord : 1;
    const int records = view ? view->m_nRecordCount : 0;
    switch (id) {
    case 32797:
        // While drives are deleted the channels' drive numbers are in flux: the button keeps its
        // state.
        if (IsDeletingDrives()) {
            // Writes the button's present state back, as the rule must still give an answer to the
            // caller.
            const QAction* action = CommandAction(id);
            ui.Enable(action ? action->isEnabled() : true);
            return true;
        }
        // Run stays available during a pause, when the running flag may still be set, but needs at
        // least one connected drive among the channels.
        ui.Enable(OsciAnyChannelDriveConnected() && (paused || !running));
        return true;
    case 32798: ui.Enable(running && !paused); return true;
    case 32799: ui.Enable(running); return true;
    case 32800: ui.Enable(record > 1 && !running); return true;
    // Paging back needs a position of at least one screen. With 1000 samples per screen, position
    // 999 gives 1000 > 1000 and the button is off; position 1000 turns it on.
    case 32801: ui.Enable(!running && s != 0 && v + 1 > s); return true;
    // Paging on stops at the last filled sample. With 5000 samples filled, position 4998 still
    // allows it and 4999 does not, since 5000 < 5000 is false.
    case 32802: ui.Enable(!running && v + 1 < f); return true;
    case 32803: ui.Enable(record < records && !running); return true;
    case 32804: ui.SetCheck(m_bBoxZoomOn != 0); return true;
    // These commands have no condition: the id is known and the state in ui is left as it came.
    case 32805:
    case 32845:
    case 32908: return true;
    case 32806: {
        const int row = m_list ? m_list->GetFirstSelectedRow() : -1;
        // The low byte of the row's data is the channel number. Without a list or a selected row k
        // is -1, so the button is disabled and unchecked.
        const int k = row >= 0 && row < GetRowCount() ? static_cast<int>(GetRowData(row) & 0xFF) : -1;
        // Guards the array: both uses of aChannel[k] below are evaluated only when this is true.
        const bool selected = k >= 0 && k < OSCI_CHANNEL_COUNT;
        ui.Enable(selected && set->aChannel[k].bCanInvert);
        ui.SetCheck(selected && set->aChannel[k].bInvert);
        return true;
    }
    // Enabled without a machine too; only a Modbus TCP connection turns it off.
    case 32807: ui.Enable(!m_pMachine || m_pMachine->GetCommType() != COMM_TYPE_MODBUS_TCP); return true;
    case 32808: ui.Enable(channels > 0 && !m_bDeleteLocked); return true;
    case 32809:
    case 32810: ui.Enable(channels > 0); return true;
    // All conditions must hold together: nothing running, a connected machine on Ethernet UDP, and
    // no fault waveform request marked as already made.
    case 32811:
        ui.Enable(!running && m_pMachine && m_pMachine->GetConnState() == MACHINE_STATE_CONNECTED &&
                  m_pMachine->GetCommType() == COMM_TYPE_ETHERNET_UDP && !m_bFaultWaveAsked);
        return true;
    case 32844:
    case 32906:
    case 32907: ui.Enable(!running); return true;
    case 32846: {
        const CMainFrame* main = GetMainFrame();
        ui.SetCheck(main && main->IsFullScreen());
        return true;
    }
    case 32914: {
        // Opening a file resets the channels, which a running stream must not see.
        const QString model = m_pMachine ? m_pMachine->GetModelName() : QString();
        // Without a machine the model name is empty and matches neither model, so the button is
        // off.
        ui.Enable(!running && (model == QLatin1String("VQ19") || model == QLatin1String("VQ2300")));
        return true;
    }
    // Tells the caller that no rule exists; OnCommand then lets the command through.
    default: return false;
    }
}

void CFormviewOsciListBar::OnCommand(int id)
{
    // A command reaches its handler only while its button is enabled.
    CCmdUI ui(id);
    if (OnUpdateCommand(id, ui) && !ui.IsEnabled()) {
        // Clicking a checkable action has already flipped its check mark, so a refused command
        // must refresh the bar to show the true state again.
        UpdateToolBar();
        return;
    }
    switch (id) {
    case 32797: OnRun(); break;
    case 32798: OnPause(); break;
    case 32799: OnStop(); break;
    case 32801: OnPageEarlier(); break;
    case 32802: OnPageLater(); break;
    case 32804: OnBoxZoom(); break;
    case 32811: OnFaultWave(); break;
    case 32906: OnPrint(); break;
    case 32907: OnPrintPreview(); break;
    case 32846: OnFullScreen(); break;
    default:
        // Commands without a case above go to the handler registered through SetCommandHandler. If
        // none is registered, nothing happens.
        if (const auto it = m_handlers.find(id); it != m_handlers.end())
            it->second();
        break;
    }
    // Shows the effect of the command at once and replaces the check mark the click set by the one
    // the rules give.
    UpdateToolBar();
}

void CFormviewOsciListBar::OnPause()
{
    if (m_pView)
        m_pView->OnPause();
}

void CFormviewOsciListBar::OnPageEarlier()
{
    if (!m_pView)
        return;
    CTrend& trend = m_pView->Trend();
    // Goes back a quarter of a screen: from position 2000 with 1000 samples per screen to 1750.
    // The enable rule asks for at least one full screen before the position, so through OnCommand
    // the result does not fall below 0.
    trend.SetViewPos(trend.GetViewPos() - trend.GetSamplesPerScreen() / 4);
    m_pView->RedrawPlot();
}

void CFormviewOsciListBar::OnPageLater()
{
    if (m_pView)
        m_pView->OnPageLater();
}

void CFormviewOsciListBar::OnBoxZoom()
{
    // The bar keeps its own flag, from which the button's check mark is set. It flips even without
    // a view.
    m_bBoxZoomOn = !m_bBoxZoomOn;
    if (!m_pView)
        return;
    // The view's copy is set before the sync call, so that call already runs with the new mode.
    m_pView->m_bBoxZoom = m_bBoxZoomOn;
    m_pView->SyncBoxZoom();
}

void CFormviewOsciListBar::OnPrint()
{
    if (m_pView)
        m_pView->OnPrintCommand();
}

void CFormviewOsciListBar::OnPrintPreview()
{
    // The view is only tested, not handed to the dialog: without one, no preview opens.
    if (!m_pView)
        return;
    // The dialog lives on the stack and ends with this call, so nothing of it has to be freed.
    CDlgPrintPre dialog(nullptr);
    dialog.DoModal();
}
