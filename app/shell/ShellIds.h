// Command ids of the main window: its menus, toolbar, accelerators, panes and status bar. They keep
// the numbers of the program's resources, because the language keys, the toolbar tips and the
// other windows name the commands by them.
#pragma once

namespace shellid {

// Panes and statistics tabs (View menu); the pane ids are also the panes' own ids.
inline constexpr int ID_VIEW_CLASSVIEW = 134;           // project pane
inline constexpr int ID_VIEW_OUTPUTWND = 149;           // statistics tab 2, status of all drives
inline constexpr int ID_VIEW_PROPERTIESWND = 150;       // statistics tab 3, state history
inline constexpr int ID_VIEW_OUTPUTALARM = 220;         // statistics tab 0, current faults
inline constexpr int ID_VIEW_OUTPUTSELECTPARA = 222;    // statistics tab 1, marked parameters
inline constexpr int ID_VIEW_HISTORYALARM = 223;        // statistics tab 4, fault history
inline constexpr int ID_VIEW_RUNPARA = 225;             // run-parameter pane (the bottom pane's id too)
inline constexpr int ID_VIEW_OUTPUTALARMHANDLE = 32879; // statistics tab 5, alarm handling
inline constexpr int ID_VIEW_OUTPUTUNIT = 32881;        // statistics tab 6, power cells
inline constexpr int ID_VIEW_TOTAL = 32885;             // the bottom pane with all its tabs
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

inline constexpr int PANE_PROJECT = 134;
inline constexpr int PANE_BOTTOM = 225;
inline constexpr int PANE_RUNPARAM = 100;

// File, Operation, Connection and Help menus, and the keys of the accelerator table.
inline constexpr int ID_ACCESS_ON = 32770; // F3
inline constexpr int ID_OPERATE_OFFLINE = 32783;
inline constexpr int ID_OPERATE_ONLINE = 32784;
inline constexpr int ID_HELP_HELP = 32785; // F1
inline constexpr int ID_FUNCCODE_FIND = 32812;
inline constexpr int ID_PRO_NEW = 32813;
inline constexpr int ID_PRO_OPEN = 32814;
inline constexpr int ID_PRO_CLOSE = 32815;
inline constexpr int ID_FUNCCODE_COMPARE = 32816;
inline constexpr int ID_OPERATOR_RESETVIEW = 32837;
inline constexpr int ID_PRO_SAVE_AS = 32838;
inline constexpr int ID_PRO_EXIT = 32839;
inline constexpr int ID_OPERATE_DEL = 32840;
inline constexpr int ID_OPERATE_ADD = 32841;
inline constexpr int ID_ACCESS_OFF = 32843; // F4
inline constexpr int ID_SOFT_SET = 32854;
inline constexpr int ID_PASSWORD = 32890;
inline constexpr int ID_HELP_USER = 32900;
inline constexpr int ID_FULL_SCREEN = 32904;  // F11
inline constexpr int ID_FILE_SAVE_AS = 57604; // named by the menu's relabelling only
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_NEXT_PANE = 57680; // F6
inline constexpr int ID_PREV_PANE = 57681; // Shift+F6

// The items of the Language menu: first language 291, then one more per language.
inline constexpr int ID_LANGUAGE_FIRST = 291;

// The status bar's communication-event pane.
inline constexpr int ID_INDICATOR_ERROR = 102;

// The oscilloscope's toolbar (its tips come from the same toolbar class).
inline constexpr int ID_OSC_FULL_SCREEN = 32846;

} // namespace shellid
