/*
 * Drawing, set-up and text helpers shared by views that show drive parameters in a tree. SetUpForm
 * and SetUpTree prepare a form and its tree, and the trees share one picture list that is created
 * on first use and then kept. RowPictureOf turns a parameter's levels into a picture number, which
 * SetRowPicture puts on a row. The text functions turn stored values into what a cell shows, and
 * ArmValueEditor derives the in-place editor from the same parameter levels. DropTree takes a tree
 * out of use.
 */
#include "ParamViewKit.h"

#include "CmdUi.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MainFrame.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace paramkit {

namespace {

// The pictures: folders for groups, a pen for what the user may write, a padlock for what he may
// not, a struck-through corner for what is not read from the drive, and three boxes for marks.
void DrawFolder(QPainter& p, bool open)
{
    p.setPen(QColor(0x8A, 0x6A, 0x10));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    if (open) {
        p.setBrush(QColor(0xFF, 0xE0, 0x80));
        QPolygon flap;
        flap << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 14) << QPoint(1, 14);
        p.drawPolygon(flap);
    }
}

void DrawPen(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    QPolygon pen;
    pen << QPoint(3, 13) << QPoint(4, 10) << QPoint(12, 2) << QPoint(14, 4) << QPoint(6, 12);
    p.drawPolygon(pen);
    p.drawLine(2, 14, 4, 13);
}

void DrawLock(QPainter& p)
{
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half circle. It ends at
    // y 6, and the two lines carry it down to the body at y 8.
    p.drawArc(4, 1, 8, 10, 0, 180 * 16);
    p.drawLine(4, 6, 4, 8);
    p.drawLine(12, 6, 12, 8);
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(2, 8, 12, 7);
}

// Paints over what is already there, so it has to come after the pen or padlock.
void DrawNotRead(QPainter& p)
{
    p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2));
    p.drawLine(9, 15, 15, 9);
}

void DrawBox(QPainter& p, const QColor& fill, bool tick)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(fill);
    p.drawRect(2, 2, 11, 11);
    if (tick) {
        p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
    }
}

} // namespace

// Any level other than 0 and 1 counts as read-only. Without withNotReadWritable, a writable
// parameter that is not read gets the plain pen. At level 1 noRead has no influence: (1, 2, true)
// still gives kWriteStopped.
int RowPictureOf(int writeLevel, int noRead, bool withNotReadWritable)
{
    if (writeLevel == 0)
        return (noRead == 2 && withNotReadWritable) ? kWriteNotRead : kWriteAlways;
    if (writeLevel == 1)
        return kWriteStopped;
    return noRead == 2 ? kReadOnlyNotRead : kReadOnly;
}

QPixmap DrawRowPicture(int index)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it is cleared before painting. An unknown index
    // therefore yields an empty picture.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (index) {
    case kGroupCollapsed: DrawFolder(p, false); break;
    case kGroupExpanded: DrawFolder(p, true); break;
    case kWriteAlways: DrawPen(p, QColor(0x30, 0xA0, 0x30)); break;
    case kWriteStopped: DrawPen(p, QColor(0xE0, 0x90, 0x20)); break;
    case kReadOnly: DrawLock(p); break;
    case kReadOnlyNotRead:
        DrawLock(p);
        DrawNotRead(p);
        break;
    case kWriteNotRead:
        DrawPen(p, QColor(0x30, 0xA0, 0x30));
        DrawNotRead(p);
        break;
    case kUnmarked: DrawBox(p, Qt::white, false); break;
    case kMarked: DrawBox(p, Qt::white, true); break;
    case kNotSelectable: DrawBox(p, QColor(0xC0, 0xC0, 0xC0), false); break;
    default: break;
    }
    return pm;
}

CImageList* RowImages()
{
    // Pictures are added in numeric order so that a picture constant is also its position in the
    // list. Pixmaps need the running application object, so the first call must come after that
    // exists.
    static CImageList* list = [] {
        auto* l = new CImageList(16, 16);
        for (int i = 0; i < kPictureCount; ++i)
            l->Add(DrawRowPicture(i));
        return l;
    }();
    return list;
}

void SetRowPicture(CTreeListCtrl& tree, HTREEITEM item, int picture)
{
    // The normal and the selected picture are the same, so selecting a row does not change its
    // mark. The mask names only the two picture fields; the empty text and zeros are fillers.
    tree.SetItem(item, 0, TVIF_IMAGE | TVIF_SELECTEDIMAGE, QString(), picture, picture, 0, 0, 0);
}

void SetUpTree(CTreeListCtrl& tree, COLORREF rowColour1)
{
    tree.SetExtendedStyle(kExtendedStyle);
    tree.SetUserDataSize(kUserDataSize);
    tree.SetColor(TLC_ODDROW, rowColour1);
    tree.SetColor(TLC_EVENROW, kBackground);
    tree.SetBkColor(kBackground);
    tree.SetImageList(RowImages(), 0);
}

void SetUpForm(QWidget& form, const QString& name, int dialogId)
{
    form.setObjectName(name);
    form.setProperty("ctrlId", dialogId);
    // A plain child widget does not paint its palette's window colour unless this is set.
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(kBackground));
    form.setPalette(pal);
}

// Takes the pointer by reference and nulls it, so a second call does nothing. Filter and handler
// are detached before the delete, so that nothing the tree sends while it is destroyed reaches its
// owner.
void DropTree(CTreeListCtrl*& tree, QObject* filter)
{
    if (!tree)
        return;
    if (filter)
        tree->removeEventFilter(filter);
    tree->SetNotifyHandler({});
    delete tree;
    tree = nullptr;
}

const std::array<const char*, 8> kGroupHeadingKeys = {
    "IDS_CDownloadDlg_str1",        "IDS_CDownloadDlg_str2",        "IDS_CDownloadDlg_str3",
    "IDS_CFormViewMould_str1",      "IDS_CFormviewModifyPara_str4", "IDS_CFormviewModifyPara_str5",
    "IDS_CFormviewModifyPara_str6", "IDS_CFormViewMould_str2",
};

// An entry without a key becomes a separator. The update handler runs once per entry while the
// menu is built, so the enabled states are those of that moment and the menu must be remade to
// refresh them.
QMenu* RemakeMenu(QWidget* owner, QMenu*& menu, const QString& name, std::span<const MenuEntry> entries,
                  const std::function<void(CCmdUI*)>& update, const std::function<void(int)>& command)
{
    // Deletion waits for the event loop, because the old menu may still be on the call stack when
    // its command leads here.
    if (menu)
        menu->deleteLater();
    menu = new QMenu(owner);
    menu->setObjectName(name);
    for (const MenuEntry& e : entries) {
        if (!e.key) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(Text(e.key));
        action->setData(e.id);
        if (update) {
            CCmdUI ui(e.id);
            update(&ui);
            action->setEnabled(ui.IsEnabled());
        }
        const int id = e.id;
        // The handler and id are captured by copy, since the parameters are gone when the user
        // picks an entry. With the owner as context, the connection ends when the owner is
        // destroyed.
        QObject::connect(action, &QAction::triggered, owner, [command, id] { command(id); });
    }
    return menu;
}

void PopupOnTree(QMenu* menu, CTreeListCtrl& tree, const NMTREEVIEWW& nm)
{
    // popup returns at once, so the menu must outlive this call. The point is taken as relative to
    // the viewport, not the whole tree widget.
    menu->popup(tree.viewport()->mapToGlobal(QPoint(nm.ptDrag.x, nm.ptDrag.y)));
}

QString CodeText(int group, int index) { return QString::asprintf("P%02d.%02d", group, index); }

QString NumberText(long long value) { return QLocale::c().toString(value); }

// Three banks of twelve: 12 gives A12, 13 gives B1 and 36 gives C12. Zero and everything above 36
// give 0.
QString CellNumberText(unsigned value)
{
    if (value >= 1 && value <= 12)
        return QStringLiteral("A%1").arg(value);
    if (value >= 13 && value <= 24)
        return QStringLiteral("B%1").arg(value - 12);
    if (value >= 25 && value <= 36)
        return QStringLiteral("C%1").arg(value - 24);
    return QStringLiteral("0");
}

bool IsCellNumberParameter(int group, int index) { return group == 9 && (index == 12 || index == 31 || index == 50); }

bool IsVersionParameter(int group, int index) { return group == 7 && index >= 2 && index <= 4; }

// Splits a six-character text after its first digit: stored 12345 shown as "123.45" becomes
// "1.23.45". Below 10000 the text would be shorter and the two pieces would overlap, so it stays
// as it is.
QString VersionText(const QString& valueText, unsigned storedValue)
{
    if (storedValue < 10000 || valueText.isEmpty())
        return valueText;
    return valueText.left(1) + QLatin1Char('.') + valueText.right(5);
}

// Only show level 2 is turned into hexadecimal, from decimal or 0x input; text that is not a
// number comes back unchanged. The mask keeps 16 bits, so "255" gives 0x00FF and "-1" gives
// 0xFFFF.
QString LimitText(const QString& text, int showLevel)
{
    if (showLevel != 2)
        return text;
    const QString t = text.trimmed();
    bool ok = false;
    long long v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        v = t.mid(2).toLongLong(&ok, 16);
    } else {
        v = QLocale::c().toLongLong(t, &ok);
    }
    if (!ok)
        return text;
    return QString::asprintf("0x%04X", static_cast<unsigned>(v) & 0xFFFFu);
}

QStringList OptionTexts(const CFunCodeGroup* group, int index, int limit)
{
    QStringList out;
    if (!group)
        return out;
    const int count = group->GetOptionCount(index);
    // A negative limit means all options. The loop also stops at the end of the chain, in case it
    // is shorter than the count.
    const int n = limit < 0 ? count : std::min(count, limit);
    const tagFunCodeOption* o = group->GetOptionList(index);
    for (int k = 0; k < n && o; ++k, o = o->next.get())
        out << o->text;
    return out;
}

// A read-only parameter, or a show level other than 0 and 1, leaves the mode at 0. That is still
// passed to the tree, so the column does not keep the editor armed for an earlier row. The mode is
// returned so that the caller can tell which editor applies.
std::uint32_t ArmValueEditor(CTreeListCtrl& tree, int column, const tagFunCodeParam& param, const QStringList& options)
{
    std::uint32_t mode = 0;
    if (!IsReadOnlyLevel(param.writeLevel)) {
        if (param.showLevel == 1)
            mode = kEditBoxArmed;
        else if (param.showLevel == 0)
            mode = kDropListArmed;
    }
    if (mode == kDropListArmed)
        tree.SetColumnAutoEdit(column, mode, options, static_cast<int>(options.size()));
    else
        tree.SetColumnAutoEdit(column, mode);
    return mode;
}

QString GetHelpFilePath(const QString& model) { return HelpFolderPath(model); }

void HtmlHelpW(QWidget* parent, const QString& file, int command, int topic)
{
    ShowHelpTopic(parent, file, command, topic);
}

QString Text(const char* key) { return ShellText(key); }

QString DriveName(const CMachine* machine)
{
    if (!machine)
        return QString();
    // The lock is held until the name has been copied into the result, so the file cannot be
    // replaced under that lock during the read. A drive without a file gives an empty name.
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    return file ? QString::fromStdString(file->GetInfo().strName) : QString();
}

// Without a main frame the text is dropped silently.
void ShowDoneText(const QString& text)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowEventText(text);
}

} // namespace paramkit
