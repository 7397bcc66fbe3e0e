// What the parameter views share: the set-up of their tree-list, the ten row pictures, the texts
// of codes, values and limits, the option texts of a value editor, the rule that arms the value
// column's in-place editor, and the help file and topic of a drive model.
//
// Everything here belongs to the user interface thread.
#pragma once

#include "ShellHelp.h"
#include "TreeListCtrl.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class CCmdUI;
class CMachine;
class CFunCodeGroup;
class QMenu;
class QObject;
class QWidget;
struct tagFunCodeParam;

namespace paramkit {

// Colours of the parameter views (0x00BBGGRR).
inline constexpr COLORREF kBackground = 0xFFEBDC;  // background and the second row colour
inline constexpr COLORREF kRowColour = 0xF2EEEE;   // first row colour of the parameter lists
inline constexpr COLORREF kGreyText = 0x808080;    // rows the user cannot change
inline constexpr COLORREF kValueText = 0x0000FF;   // value cells
inline constexpr COLORREF kWrittenCell = 0xC2FF81; // value cells written from this program

inline constexpr int kTreeId = 123;
inline constexpr std::uint32_t kExtendedStyle = 0xF0000;
inline constexpr int kUserDataSize = 256;
inline constexpr int kMaxOptions = 100;

// In-place editor modes of the value column.
inline constexpr std::uint32_t kEditBoxArmed = 0x186;   // edit box, opened by a click
inline constexpr std::uint32_t kDropListArmed = 0x286;  // drop-down list of the option texts
inline constexpr std::uint32_t kEditBoxInitial = 0x104; // the column's mode when the view is made

// The row pictures, by index.
enum RowPicture {
    kGroupCollapsed = 0,
    kGroupExpanded = 1,
    kWriteAlways = 2,     // writeLevel 0
    kWriteStopped = 3,    // writeLevel 1
    kReadOnly = 4,        // any other writeLevel
    kReadOnlyNotRead = 5, // the same, not read from the drive (noRead 2)
    kWriteNotRead = 6,    // writeLevel 0, not read from the drive
    kUnmarked = 7,
    kMarked = 8,
    kNotSelectable = 9,
    kPictureCount = 10,
};

// Picture of a parameter row by its writeLevel and no-read flag. Views that never show picture 6
// (the log and the marked list) pass withNotReadWritable false and get 2 instead.
int RowPictureOf(int writeLevel, int noRead, bool withNotReadWritable = true);
// writeLevel 2 and above: shown greyed, never edited in place.
inline bool IsReadOnlyLevel(int writeLevel) { return writeLevel >= 2; }

// The ten 16-pixel pictures of our own drawing (the list lives as long as the program).
CImageList* RowImages();
QPixmap DrawRowPicture(int index);
// Gives a row the picture in its first column as its image and its selected image alike: a row
// that is selected (as a clicked row is) shows the selected image.
void SetRowPicture(CTreeListCtrl& tree, HTREEITEM item, int picture);

// Creates nothing: sets up a freshly made tree-list as every parameter view does (extended style,
// 256 bytes of user data, row colours, background) with colour 1 as given.
void SetUpTree(CTreeListCtrl& tree, COLORREF rowColour1);

// The form of a parameter view: its name, its dialog id for the language handler and the views'
// background.
void SetUpForm(QWidget& form, const QString& name, int dialogId);
// Deletes a view's tree-list, if any, after taking away its notifications (and the view's event
// filter, where the view installed one), so that the view does not hear the tree as it empties.
void DropTree(CTreeListCtrl*& tree, QObject* filter = nullptr);

// The eight columns of the group lists (the group page, the editor and the marked list): code,
// name, value, unit, minimum, maximum, default, and the last one; centred or left-aligned.
extern const std::array<const char*, 8> kGroupHeadingKeys;
constexpr bool IsCentredGroupColumn(int column) { return column == 1 || column >= 4; }

// Widths that a view gives its columns as shares of its own width, and whether the tree still
// shows them, that is whether the user has not sized a column by hand since.
template <int N>
class ColumnShares {
public:
    using Share = int (*)(int column, int width);

    void Apply(CTreeListCtrl* tree, int width, Share share)
    {
        if (!tree || width <= 0)
            return;
        for (int c = 0; c < N; ++c)
            tree->SetColumnWidth(c, share(c, width));
        // The widths as the tree shows them, which is what a later look at them sees.
        for (int c = 0; c < N; ++c)
            widths_[c] = tree->GetColumnWidth(c);
    }
    bool Applied() const { return widths_[0] >= 0; }
    bool StillShown(const CTreeListCtrl* tree) const
    {
        if (!tree || !Applied())
            return false;
        for (int c = 0; c < N; ++c)
            if (tree->GetColumnWidth(c) != widths_[c])
                return false;
        return true;
    }

private:
    std::array<int, N> widths_{-1};
};

// A context menu entry: a command and the key of its text; a null key is a separator.
struct MenuEntry {
    int id;
    const char* key;
};
// Makes a view's context menu anew (the one before goes), named as given, with the entries: each
// action carries its command id, is enabled as update says (always without it) and runs command.
QMenu* RemakeMenu(QWidget* owner, QMenu*& menu, const QString& name, std::span<const MenuEntry> entries,
                  const std::function<void(CCmdUI*)>& update, const std::function<void(int)>& command);
// Opens the menu where the tree was right-clicked.
void PopupOnTree(QMenu* menu, CTreeListCtrl& tree, const NMTREEVIEWW& nm);

// "P%02d.%02d".
QString CodeText(int group, int index);
// The decimal text of a number in the C locale.
QString NumberText(long long value);

// Cell-number text of a power-cell parameter: 0 "0"; 1..12 "A1".."A12"; 13..24 "B1"..; 25..36
// "C1".."C12"; anything above "0".
QString CellNumberText(unsigned value);
// The VQ7400 parameters that hold a cell number: P09.12, P09.31 and P09.50.
bool IsCellNumberParameter(int group, int index);
// The VQ7400 version parameters P07.02 to P07.04.
bool IsVersionParameter(int group, int index);
// A version value of 10000 and more is shown with a dot after its first digit: the first character
// of the value text, ".", then its last five characters (100.12 gives 1.00.12).
QString VersionText(const QString& valueText, unsigned storedValue);

// A limit or default as a view shows it: for a hexadecimal parameter (showLevel 2) a decimal or
// "0x" number is written "0x%04X"; any other text (a parameter code, the model-dependent marker)
// stays as it is, as do the limits of every other kind.
QString LimitText(const QString& text, int showLevel);

// The option texts of a parameter in list order: at most `limit` (a drop-down list offers 100),
// every one with a negative limit (the option list of a group page).
QStringList OptionTexts(const CFunCodeGroup* group, int index, int limit = kMaxOptions);

// Arms (or disarms) the value column's in-place editor for a click on that parameter's value:
// never for writeLevel 2 and above; an edit box for decimals, a drop-down list of the option
// texts for option lists, nothing for hexadecimal and hidden values. Returns the mode set.
std::uint32_t ArmValueEditor(CTreeListCtrl& tree, int column, const tagFunCodeParam& param, const QStringList& options);

// The help of a drive model: its help folder in the program folder's Help folder, "<code>_<model>"
// (ShellHelp.h), whose pages HtmlHelpW opens by topic.
QString GetHelpFilePath(const QString& model);
// Help topics: a group's parameters, and where nothing is focused.
inline constexpr int kGroupTopicBase = 10000;
inline constexpr int kNoTopic = 60000;
inline constexpr int kHelpContext = 15;

// The program's one help path: the topic's page of the help folder, else its contents, opened by
// the shell's help viewer; help that cannot be shown is said.
using IHelpViewer = ::IHelpViewer;
using ::SetHelpViewer;
void HtmlHelpW(QWidget* parent, const QString& file, int command, int topic);

// The language text of a key (empty without an application).
QString Text(const char* key);

// The drive's name from its project record; empty without one.
QString DriveName(const CMachine* machine);

// Says in the main window's status bar that a long piece of work is done (nothing without one).
void ShowDoneText(const QString& text);

} // namespace paramkit
