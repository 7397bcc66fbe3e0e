// Constants, handles and records of the tree-list control.
//
// The values are those of the tree-view family the control grew out of, so that callers written
// against those numbers (handles, masks, notification codes, message numbers) keep working.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

using HTREEITEM = std::uint32_t; // an index into the item table; 0 = none
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// ---- special handles ------------------------------------------------------------------------
constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u;
// Handles are item-table indices, so the special values sit at the top of the 32-bit range. A new
// special handle has to stay up there too, or it would clash with the index of a real item.
constexpr HTREEITEM TVI_FIRST = 0xFFFF0001u;
constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;
constexpr HTREEITEM TVI_SORT = 0xFFFF0003u;
constexpr HTREEITEM TLI_AFTER = 0xFFFF0005u;
constexpr HTREEITEM TLI_BEFORE = 0xFFFF0006u;
constexpr HTREEITEM TLI_SORTCB = 0xFFFF0007u;
// Adding the position gives one handle value: position 3 is 0xFFE00003. The largest allowed n,
// 0xFFFFF, gives 0xFFEFFFFF, still below TVI_ROOT, so a range test can tell positions from the
// named handles.
constexpr HTREEITEM TLI_POSITION = 0xFFE00000u; // + n (n below 0x100000)

// ---- item masks -----------------------------------------------------------------------------
constexpr std::uint32_t TVIF_TEXT = 0x0001;
constexpr std::uint32_t TVIF_IMAGE = 0x0002;
constexpr std::uint32_t TVIF_PARAM = 0x0004;
constexpr std::uint32_t TVIF_STATE = 0x0008;
constexpr std::uint32_t TVIF_HANDLE = 0x0010;
constexpr std::uint32_t TVIF_SELECTEDIMAGE = 0x0020;
constexpr std::uint32_t TVIF_CHILDREN = 0x0040;
constexpr std::uint32_t TLIF_COLUMNINFO = 0x4000;
// With this bit cChildren holds a column number, so the same record cannot carry a child count as
// well. A reader has to test this bit before it takes cChildren for either.
constexpr std::uint32_t TLIF_SUBITEM = 0x8000;
// EndEdit sets this in the end-of-edit record when the user gave up. That record is filled without
// asking for the text, and its cchTextMax is 0.
constexpr std::uint32_t TLIF_CANCELED = 0x01000000;
// Set in the end-of-edit record when the edit ended with how == 2, which means Enter, or an arrow
// key that left the editor under TLS_EX_EDITARROWS.
constexpr std::uint32_t TLIF_ENTERKEY = 0x10000000;
// Mirrors the editChanged_ flag of the edit and is not a comparison of texts: typing a letter and
// deleting it again still sets it.
constexpr std::uint32_t TLIF_TEXTCHANGED = 0x20000000;
constexpr std::uint32_t TLIF_TEXTPTR = 0x80000000;

// Zero is a real image index, so the markers are negative. This one (-1) and TL_NOIMAGE (-2) mean
// different things; a plain test for a negative image would merge them.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;
constexpr int TL_NOIMAGE = -2; // a cell without image

// ---- state bits -----------------------------------------------------------------------------
constexpr std::uint32_t TVIS_UNDERLINE = 0x0001;
constexpr std::uint32_t TVIS_SELECTED = 0x0002;
constexpr std::uint32_t TVIS_CUT = 0x0004;
constexpr std::uint32_t TVIS_DROPHILITED = 0x0008;
constexpr std::uint32_t TVIS_BOLD = 0x0010;
constexpr std::uint32_t TVIS_EXPANDED = 0x0020;
constexpr std::uint32_t TVIS_EXPANDEDONCE = 0x0040;
constexpr std::uint32_t TVIS_EXPANDPARTIAL = 0x0080;
constexpr std::uint32_t TVIS_OVERLAYMASK = 0x0F00;
// The state image index is stored shifted left by 12: index 1 is 0x1000 and index 2 is 0x2000.
// Shift before comparing with an index.
constexpr std::uint32_t TVIS_STATEIMAGEMASK = 0xF000;
// This is the top bit of the state image field. Where a column uses TLAE_ITEMLOCK, only three bits
// are left for the image, so indices run from 0 to 7 instead of 0 to 15.
constexpr std::uint32_t TVIS_ITEMLOCK = 0x8000; // with TLAE_ITEMLOCK: no auto editing
// 0xE2 is TVIS_EXPANDPARTIAL, TVIS_EXPANDEDONCE, TVIS_EXPANDED and TVIS_SELECTED together (0x80 +
// 0x40 + 0x20 + 0x02). EndEdit uses the complement, 0xFFFFFF1D, as a state mask; change both
// together.
constexpr std::uint32_t TLIS_ITEMWIDE = 0xE2;   // bits a cell always takes from its item

// ---- window styles --------------------------------------------------------------------------
constexpr std::uint32_t TVS_HASBUTTONS = 0x0001;
constexpr std::uint32_t TVS_HASLINES = 0x0002;
constexpr std::uint32_t TVS_LINESATROOT = 0x0004;
// Master switch for editing: the column editor, the owner's start-edit path and the direct
// requests all return without an editor when it is off.
constexpr std::uint32_t TVS_EDITLABELS = 0x0008;
constexpr std::uint32_t TVS_DISABLEDRAGDROP = 0x0010;
constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x0020;
constexpr std::uint32_t TVS_NOTOOLTIPS = 0x0080;
constexpr std::uint32_t TVS_CHECKBOXES = 0x0100;
constexpr std::uint32_t TVS_TRACKSELECT = 0x0200;
constexpr std::uint32_t TVS_SINGLEEXPAND = 0x0400;
constexpr std::uint32_t TVS_INFOTIP = 0x0800;
constexpr std::uint32_t TVS_FULLROWSELECT = 0x1000;
constexpr std::uint32_t TVS_NOSCROLL = 0x2000;
constexpr std::uint32_t TVS_EVENHEIGHT = 0x4000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_BORDER = 0x00800000;

// ---- extended styles ------------------------------------------------------------------------
constexpr std::uint32_t TLS_EX_MULTISELECT = 0x00000002;
constexpr std::uint32_t TLS_EX_NOHSCROLL = 0x00000020;
constexpr std::uint32_t TLS_EX_SINGLECHECK = 0x00002000;
// Lets arrow keys end an edit and move on in the tree. Left and Right do so at the ends of the
// text, Up and Down in a plain line editor, and Down in a combo drops its list instead.
constexpr std::uint32_t TLS_EX_EDITARROWS = 0x00004000;
// A check then flips bit 0x1000 alone, so the state image alternates between 0 and 1. Without this
// style the two check images are 1 and 2.
constexpr std::uint32_t TLS_EX_BITCHECKBOX = 0x00008000;
constexpr std::uint32_t TLS_EX_GRIDLINES = 0x00010000;
constexpr std::uint32_t TLS_EX_ALTERNATECOLOR = 0x00020000;
// Opening an editor selects the edited column with this style and column 0 without it.
constexpr std::uint32_t TLS_EX_SUBSELECT = 0x00040000;
constexpr std::uint32_t TLS_EX_FULLROWMARK = 0x00080000;
constexpr std::uint32_t TLS_EX_TOOLTIPNOTIFY = 0x00100000;
constexpr std::uint32_t TLS_EX_EXPANDEDIMAGE = 0x00200000;
constexpr std::uint32_t TLS_EX_NOSEARCH = 0x00400000;
constexpr std::uint32_t TLS_EX_NOCOLUMNRESIZE = 0x00800000;
constexpr std::uint32_t TLS_EX_NOHEADER = 0x01000000;
constexpr std::uint32_t TLS_EX_GRAYDISABLED = 0x02000000;
constexpr std::uint32_t TLS_EX_ROWCOLORINDENT = 0x04000000;
constexpr std::uint32_t TLS_EX_KEEPTOTALWIDTH = 0x08000000;
constexpr std::uint32_t TLS_EX_HOMEENDSELECT = 0x10000000;
constexpr std::uint32_t TLS_EX_SHAREDIMAGELISTS = 0x20000000;
constexpr std::uint32_t TLS_EX_EDITCLICK = 0x40000000;
// Without this style, releasing the mouse to edit puts the caret near the clicked character. With
// it, the whole text is selected.
constexpr std::uint32_t TLS_EX_SELECTALLONCLICK = 0x80000000;

// ---- next-item codes ------------------------------------------------------------------------
constexpr unsigned TVGN_ROOT = 0x00;
// The codes are plain numbers, not bits: TVGN_PARENT (3) is not a mix of TVGN_NEXT (1) and
// TVGN_PREVIOUS (2). Compare them with == or switch on them.
constexpr unsigned TVGN_NEXT = 0x01;
constexpr unsigned TVGN_PREVIOUS = 0x02;
constexpr unsigned TVGN_PARENT = 0x03;
constexpr unsigned TVGN_CHILD = 0x04;
constexpr unsigned TVGN_FIRSTVISIBLE = 0x05;
constexpr unsigned TVGN_NEXTVISIBLE = 0x06;
constexpr unsigned TVGN_PREVIOUSVISIBLE = 0x07;
constexpr unsigned TVGN_DROPHILITE = 0x08;
constexpr unsigned TVGN_CARET = 0x09;
constexpr unsigned TVGN_LASTVISIBLE = 0x0A;
constexpr unsigned TVGN_NEXTSELECTED = 0x0B;
constexpr unsigned TLGN_DROPHILITECOLUMN = 0x0C;
constexpr unsigned TLGN_CARETCOLUMN = 0x0D;
constexpr unsigned TLGN_FOCUS = 0x0F;
constexpr unsigned TLGN_FOCUSCOLUMN = 0x10;
constexpr unsigned TLGN_NEXTSELECTEDCHILD = 0x11;
constexpr unsigned TLGN_LASTCHILD = 0x12;
constexpr unsigned TLGN_NEXTITEM = 0x13;

// ---- expansion ------------------------------------------------------------------------------
constexpr std::uint32_t TVE_COLLAPSE = 0x0001;
constexpr std::uint32_t TVE_EXPAND = 0x0002;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so testing the expand bit alone also matches a toggle.
// Compare both low bits together.
constexpr std::uint32_t TVE_TOGGLE = 0x0003;
constexpr std::uint32_t TVE_EXPANDPARTIAL = 0x4000;
constexpr std::uint32_t TVE_COLLAPSERESET = 0x8000;

// ---- selection causes -----------------------------------------------------------------------
constexpr std::uint32_t TVC_UNKNOWN = 0x0000;
constexpr std::uint32_t TVC_BYMOUSE = 0x0001;
constexpr std::uint32_t TVC_BYKEYBOARD = 0x0002;
constexpr std::uint32_t TVC_NOMARK = 0x4000;      // select without marking (internal)
// EndEdit combines this with TVC_BYKEYBOARD when it moves to the next row, so the move leaves one
// selected item.
constexpr std::uint32_t TVC_DESELECTALL = 0x8000; // deselect all others (internal)
constexpr std::uint32_t TVC_WASSELECTED = 0x800000;
constexpr LRESULT TVNRET_SKIPOLD = 1;
constexpr LRESULT TVNRET_SKIPNEW = 2;

// ---- hit test -------------------------------------------------------------------------------
constexpr std::uint32_t TVHT_NOWHERE = 0x0001;
constexpr std::uint32_t TVHT_ONITEMICON = 0x0002;
constexpr std::uint32_t TVHT_ONITEMLABEL = 0x0004;
constexpr std::uint32_t TVHT_ONITEMINDENT = 0x0008;
constexpr std::uint32_t TVHT_ONITEMBUTTON = 0x0010;
constexpr std::uint32_t TVHT_ONITEMRIGHT = 0x0020;
constexpr std::uint32_t TVHT_ONITEMSTATEICON = 0x0040;
// Holds 0x46, so test it with & and not with ==. The indent, the button and the space right of the
// label are not part of it.
constexpr std::uint32_t TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr std::uint32_t TVHT_ABOVE = 0x0100;
constexpr std::uint32_t TVHT_BELOW = 0x0200;
constexpr std::uint32_t TVHT_TORIGHT = 0x0400;
constexpr std::uint32_t TVHT_TOLEFT = 0x0800;
constexpr std::uint32_t TLHT_ONCOLUMNRIGHT = 0x00100000;
constexpr std::uint32_t TLHT_ONCOLUMNICON = 0x00200000;
constexpr std::uint32_t TLHT_ONCOLUMNLABEL = 0x00400000;
constexpr std::uint32_t TLHT_ONRIGHTSPACE = 0x00800000;
constexpr std::uint32_t TLHT_ONCOLUMN = TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL;

// ---- notification codes ---------------------------------------------------------------------
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RETURN = -4;
constexpr int NM_RCLICK = -5;
constexpr int NM_RDBLCLK = -6;
constexpr int NM_SETFOCUS = -7;
constexpr int NM_KILLFOCUS = -8;
constexpr int TVN_KEYDOWN = -412;
constexpr int TVN_SINGLEEXPAND = -415;
constexpr int TLN_ITEMTOOLTIP = -432;
// Sent by ColumnEdit after the new check state has been stored; itemNew shows the state after the
// click, and the answer is not used.
constexpr int TLN_CHECKCHANGED = -433;
constexpr int TLN_AUTOTEXTCHANGED = -434;
// Asks the owner whether and how to edit. Here 0 refuses, and the bits of any other answer choose
// the editor, unlike the begin and end notifications of an edit, where a non-zero answer refuses.
constexpr int TLN_STARTEDIT = -435;
constexpr int TVN_SELCHANGINGW = -450;
constexpr int TVN_SELCHANGEDW = -451;
constexpr int TVN_GETDISPINFOW = -452;
// For a cell whose text comes from the owner: the edited text is handed over with this code and
// the control stores nothing itself.
constexpr int TVN_SETDISPINFOW = -453;
constexpr int TVN_ITEMEXPANDINGW = -454;
constexpr int TVN_ITEMEXPANDEDW = -455;
constexpr int TVN_BEGINDRAGW = -456;
constexpr int TVN_DELETEITEMW = -458;
constexpr int TVN_BEGINLABELEDITW = -459;
// A non-zero answer throws the new text away. The owner may also change pszText in the record, and
// that text is then used.
constexpr int TVN_ENDLABELEDITW = -460;
constexpr int HDN_ITEMCLICKW = -322;
constexpr int HDN_ITEMDBLCLICKW = -323;

// ---- sort and find --------------------------------------------------------------------------
constexpr std::uint32_t TLF_TEXT = 0x00000001;
constexpr std::uint32_t TLF_PARAM = 0x00000004;
constexpr std::uint32_t TLF_STATE = 0x00000008;
constexpr std::uint32_t TLF_CHILDREN = 0x02000000;
constexpr std::uint32_t TLF_NEXT = 0x04000000;
constexpr std::uint32_t TLF_NOCASE = 0x08000000;
constexpr std::uintptr_t TL_SORT_INNER = 1234567; // recursion marker: recurse, rebuild no rows

// ---- columns --------------------------------------------------------------------------------
constexpr std::uint32_t LVCF_FMT = 0x0001;
constexpr std::uint32_t LVCF_WIDTH = 0x0002;
constexpr std::uint32_t LVCF_TEXT = 0x0004;
constexpr std::uint32_t LVCF_SUBITEM = 0x0008;
constexpr std::uint32_t LVCF_IMAGE = 0x0010;
constexpr std::uint32_t LVCF_ORDER = 0x0020;
constexpr std::uint32_t TLCF_FIXED = 0x40000000;  // with format bit 29
constexpr std::uint32_t TLCF_MARKED = 0x80000000; // with format bit 28
constexpr int LVCFMT_LEFT = 0;
// These are the numbers of a column record. OpenEditor reads the stored column alignment with 1 as
// centred and 2 as right, so the two numberings must not be mixed.
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int TLCFMT_MARK = 0x10000000;
constexpr int TLCFMT_FIXED = 0x20000000;
// Column numbers up to 31 fit the six-bit column field of a packed auto-edit value and the
// eight-bit one of an edit request. Raising this past 64 would overflow the first.
constexpr int TL_MAX_COLUMNS = 32;

// ---- auto editing ---------------------------------------------------------------------------
constexpr std::uint32_t TLAE_EDIT = 1;
// Opens a box to pick from, without a text field; TLAE_DROPDOWN is the one that can also be typed
// into.
constexpr std::uint32_t TLAE_COMBO = 2;
constexpr std::uint32_t TLAE_DROPDOWN = 3;
constexpr std::uint32_t TLAE_STEP = 4;
// Steps to the next entry when the cause is the icon or Ctrl+Enter, and opens a line editor for
// other causes. TLAE_CHECKEDIT splits its check and its editor in the same way.
constexpr std::uint32_t TLAE_STEPEDIT = 5;
constexpr std::uint32_t TLAE_CHECK = 6;
constexpr std::uint32_t TLAE_CHECKEDIT = 7;
// After Enter has stored the text, the selection moves to the same column one row down; no editor
// opens there. With unchanged text the selection stays.
constexpr std::uint32_t TLAE_NEXTROW = 0x01;
constexpr std::uint32_t TLAE_DBLCLICK = 0x02;
constexpr std::uint32_t TLAE_FULLCELL = 0x04;
// Says that the entries come as an array. The overloads of SetColumnAutoEdit taking a text clear
// it and the array one sets it, whatever the caller passed.
constexpr std::uint32_t TLAE_LISTARRAY = 0x08;
constexpr std::uint32_t TLAE_NOCHARS = 0x10;
constexpr std::uint32_t TLAE_ITEMLOCK = 0x20;
constexpr std::uint32_t TLAE_ICONCLICK = 0x40;
constexpr std::uint32_t TLAE_AUTODROP = 0x80;

// ---- colours --------------------------------------------------------------------------------
constexpr int TLC_BACKGROUND = 0;
constexpr int TLC_ODDROW = 1;
constexpr int TLC_EVENROW = 2;
constexpr int TLC_GRID = 3;
constexpr int TLC_TEXT = 4;
constexpr int TLC_LINE = 5;
constexpr int TLC_BUTTONFRAME = 6;
constexpr int TLC_HOTTEXT = 7;
constexpr int TLC_MARKROW = 8;
constexpr int TLC_INSERTMARK = 10;
constexpr int TLC_BUTTONFILL = 11;
constexpr int TLC_MARKEDCOLUMN = 12;
constexpr int TLC_MARKEDODD = 13;
constexpr int TLC_MARKEDEVEN = 14;
constexpr int TLC_DISABLED = 15;
// One more than the highest index, TLC_DISABLED. Index 9 has no name but still counts, so a table
// of this size has a slot for it.
constexpr int TLC_COUNT = 16;
// The top byte is set, which RGB cannot produce, so this marker differs from every real colour,
// white (0x00FFFFFF) included.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

// ---- message numbers (kept for callers that name operations by them) ------------------------
constexpr unsigned TV_FIRST = 0x1100;
constexpr unsigned TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102, TVM_GETITEMRECT = 0x1104, TVM_GETCOUNT = 0x1105,
                   TVM_GETINDENT = 0x1106, TVM_SETINDENT = 0x1107, TVM_GETIMAGELIST = 0x1108, TVM_SETIMAGELIST = 0x1109,
                   TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B, TVM_GETEDITCONTROL = 0x110F,
                   TVM_GETVISIBLECOUNT = 0x1110, TVM_HITTEST = 0x1111, TVM_CREATEDRAGIMAGE = 0x1112,
                   TVM_SORTCHILDREN = 0x1113, TVM_ENSUREVISIBLE = 0x1114, TVM_SORTCHILDRENCB = 0x1115,
                   TVM_ENDEDITLABELNOW = 0x1116, TVM_SETTOOLTIPS = 0x1118, TVM_GETTOOLTIPS = 0x1119,
                   TVM_SETINSERTMARK = 0x111A, TVM_SETITEMHEIGHT = 0x111B, TVM_GETITEMHEIGHT = 0x111C,
                   TVM_SETBKCOLOR = 0x111D, TVM_SETTEXTCOLOR = 0x111E, TVM_GETBKCOLOR = 0x111F,
                   TVM_GETTEXTCOLOR = 0x1120, TVM_SETINSERTMARKCOLOR = 0x1125, TVM_GETINSERTMARKCOLOR = 0x1126,
                   TVM_GETITEMSTATE = 0x1127, TVM_SETLINECOLOR = 0x1128, TVM_GETLINECOLOR = 0x1129,
                   TVM_SETEXTENDEDSTYLE = 0x112C, TVM_GETEXTENDEDSTYLE = 0x112D, TVM_INSERTITEMW = 0x1132,
                   TVM_GETITEMW = 0x113E, TVM_SETITEMW = 0x113F, TVM_GETISEARCHSTRINGW = 0x1140,
                   TVM_EDITLABELW = 0x1141;
constexpr unsigned TLM_SETFOCUSITEM = 0x1143, TLM_ISITEMVISIBLE = 0x1144, TLM_OPTION = 0x1145,
                   TLM_SELECTCHILDS = 0x1146, TLM_FINDITEM = 0x1147, TLM_GETCOUNTPERPAGE = 0x1148,
                   TLM_SETCOLUMNAUTOICON = 0x1149, TLM_SETCOLUMNAUTOEDIT = 0x114A, TLM_SORTCHILDRENEX = 0x114B,
                   TLM_GETUSERDATA = 0x114C, TLM_GETUSERDATASIZE = 0x114D, TLM_SETUSERDATASIZE = 0x114E,
                   TLM_GETCOLUMNWIDTH = 0x114F, TLM_SETCOLUMNWIDTH = 0x1150, TLM_GETCOLUMN = 0x1151,
                   TLM_SETCOLUMN = 0x1152, TLM_GETROWOFITEM = 0x1153, TLM_GETROWCOUNT = 0x1154,
                   TLM_GETITEMOFROW = 0x1155, TLM_GETITEMTEXTCOLOR = 0x1156, TLM_SETITEMTEXTCOLOR = 0x1157,
                   TLM_GETITEMBKCOLOR = 0x1158, TLM_SETITEMBKCOLOR = 0x1159, TLM_SELECTDROPTARGET = 0x115A,
                   TLM_SELECTSUBITEM = 0x115B, TLM_INSERTCOLUMN = 0x115C, TLM_DELETECOLUMN = 0x115D,
                   TLM_GETCOLUMNCOUNT = 0x115E, TLM_GETHEADER = 0x115F;

// ---- records --------------------------------------------------------------------------------
struct POINT {
    int x = 0;
    int y = 0;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // A defaulted comparison needs C++20. It compares the four edges one by one, so two empty
    // rectangles at different places are not equal.
    bool operator==(const RECT&) const = default;
};

// One item or cell as callers set and read it. With TLIF_SUBITEM the column travels in
// cChildren. textCallback stands for the text-callback marker (text asked from the owner).
struct TVITEMW {
    std::uint32_t mask = 0;
    HTREEITEM hItem = 0;
    std::uint32_t state = 0;
    // Names the state bits that count in state. A caller changing a check image passes
    // TVIS_STATEIMAGEMASK here so that bits such as bold are left alone.
    std::uint32_t stateMask = 0;
    QString pszText;
    bool textCallback = false;
    // A borrowed pointer: the record does not own the string, and copying the record copies just
    // the pointer.
    const QString* textPtr = nullptr; // filled by a get with TLIF_TEXTPTR
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};

// Compare callback of a sorted insertion: item, item's text, new text, item's lParam, new lParam.
// Negative: the new item goes before the item compared with; positive: after it; 0: directly before.
using TreeListInsertCompare = std::function<int(HTREEITEM, const QString&, const QString&, LPARAM, LPARAM)>;

struct TVINSERTSTRUCTW {
    // With the defaults an insertion appends at the end of the top level; a caller who wants that
    // fills in the item alone.
    HTREEITEM hParent = TVI_ROOT;
    HTREEITEM hInsertAfter = TVI_LAST;
    TVITEMW item;
    TreeListInsertCompare compare; // used with TLI_SORTCB
};

// Standard sort: lParam 1, lParam 2, sort lParam.
struct TVSORTCB {
    HTREEITEM hParent = TVI_ROOT;
    std::function<int(LPARAM, LPARAM, LPARAM)> lpfnCompare;
    LPARAM lParam = 0;
};

// Extended sort: item 1, item 2, lParam 1, lParam 2, sort lParam.
struct TVSORTEX {
    HTREEITEM hParent = TVI_ROOT;
    std::function<int(HTREEITEM, HTREEITEM, LPARAM, LPARAM, LPARAM)> lpfnCompare;
    LPARAM lParam = 0;
};

struct TVFIND {
    std::uint32_t uFlags = 0;
    int uColumn = 0;
    std::uint32_t uState = 0;
    std::uint32_t uStateMask = 0;
    LPARAM lParam = 0;
    QString pText;
};

struct LVCOLUMNW {
    std::uint32_t mask = 0;
    int fmt = 0;
    int cx = 0;
    QString pszText;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};

struct TVHITTESTINFO {
    POINT pt;
    std::uint32_t flags = 0;
    HTREEITEM hItem = 0;
};

// Every notification the control sends to its owner. Which fields are meaningful depends on the
// code, as for the records of the tree-view family: NMTREEVIEW (action, itemOld, itemNew, ptDrag),
// NMTVDISPINFO (itemNew), key notifications (wVKey, keyFlags) and the start-edit record.
struct NMTREEVIEWW {
    int code = 0;
    std::uintptr_t idFrom = 0;
    // ColumnEdit reports the cause of a check or step change here, while the start-edit record
    // carries its cause in uAction.
    std::uint32_t action = 0;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
    // key notifications
    std::uint32_t wVKey = 0;
    LPARAM keyFlags = 0;
    // start of an edit
    std::uint32_t uAction = 0; // the cause
    // Read back after the start-edit notification. A value above 0 becomes the minimum width of
    // the drop-down list; 0 leaves the width to the editor.
    int uHeight = 0;           // drop width
    // The owner may change this; the list is cut to it after the answer. A negative value counts
    // as 0 and gives an empty list.
    int uMaxEntries = 255;
    QString pTextEntries;
    QStringList pTextList;
    // The flags, not the contents, say what the owner supplied, so an empty list can be given on
    // purpose. When both are set, pTextList is used and pTextEntries is ignored.
    bool hasTextEntries = false;
    bool hasTextList = false;
};

// The owner's synchronous answer to a notification has the meaning of the message's result.
using TreeListNotifyHook = std::function<LRESULT(NMTREEVIEWW&)>;

// Colour conversions: COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(int r, int g, int b)
{
    // Each part is cut to eight bits, so 256 wraps to 0 instead of spilling into the next colour.
    // RGB(255, 128, 0) gives 0x000080FF, with red in the lowest byte.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
