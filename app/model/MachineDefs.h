// Numbers shared by the drive object, its windows and its tests: the drive messages, the
// communication events they carry, the connection and model-check states, the link kinds of a
// drive record, the identities of the tasks a drive queues and the status refresh classes.
#pragma once

#include <cstdint>

// Drive messages. They keep the numbers of the original window messages (WM_USER = 0x0400), so
// that every part of the program and every test names them alike.
constexpr unsigned WM_USER_BASE = 0x0400;
constexpr unsigned WM_MACHINE_OSCI_ANSWER = WM_USER_BASE + 70;        // register << 16 | result
constexpr unsigned WM_MACHINE_STATUS_VALUE = WM_USER_BASE + 256;      // register | count << 16
constexpr unsigned WM_MACHINE_STATE_SAVED = WM_USER_BASE + 257;       // 0
constexpr unsigned WM_MACHINE_VALUE_CHANGED = WM_USER_BASE + 258;     // group << 24 | index << 16 | count
constexpr unsigned WM_MACHINE_FAULT_CHANGED = WM_USER_BASE + 259;     // 1 fault, 0 cleared
constexpr unsigned WM_MACHINE_CONN_STATE = WM_USER_BASE + 260;        // the new connection state
constexpr unsigned WM_MACHINE_LINK_LOST = WM_USER_BASE + 261;         // 0
constexpr unsigned WM_HIDDEN_GROUP_CHANGED = WM_USER_BASE + 262;      // 0, no drive
constexpr unsigned WM_MACHINE_TRANSFER_PROGRESS = WM_USER_BASE + 263; // finished blocks or -1
constexpr unsigned WM_MACHINE_COMM_ERROR = WM_USER_BASE + 266;        // a COMM_EVT_* or register << 16 | result
constexpr unsigned WM_MACHINE_UNIT_CHANGED = WM_USER_BASE + 282;
constexpr unsigned WM_MACHINE_ALARM_CHANGED = WM_USER_BASE + 283;
constexpr unsigned WM_MACHINE_CONTROL_CHANNEL = WM_USER_BASE + 284;
constexpr unsigned WM_MACHINE_CABINET_COUNT = WM_USER_BASE + 285;
constexpr unsigned WM_MACHINE_SWITCH_STATE = WM_USER_BASE + 286;
constexpr unsigned WM_MACHINE_DEGREE_VALUE = WM_USER_BASE + 287;
// Raised by a drive for the user interface thread: a message box with the text of a language key
// (lParam: which text, MACHINE_NOTICE_*), so that no box is ever opened on a library thread.
constexpr unsigned WM_MACHINE_NOTICE = WM_USER_BASE + 288;

// Communication events carried by WM_MACHINE_COMM_ERROR. Any other value is a failed task:
// register << 16 | result (the library's result codes or the drive's exception code).
constexpr std::int64_t COMM_EVT_CONNECTED = 0;
constexpr std::int64_t COMM_EVT_OPEN_FAILED = 0xFE00;
constexpr std::int64_t COMM_EVT_DISCONNECTED = 0xFC00;
constexpr std::int64_t COMM_EVT_WRONG_TYPE = 0xFF00;  // low word; high word the model code read
constexpr std::int64_t COMM_EVT_LIMIT_ERROR = 0xFFFF; // low word; group << 24 | index << 16
// The library refused a task the drive built (low word; high word the task's register), so that
// a request that never went out is not silent.
constexpr std::int64_t COMM_EVT_TASK_REFUSED = 0xFD00;
// A parameter write got no answer and the register has been read back (low word; high word the
// register): the event names the value the drive holds, "IDS_CMachine_str73".
constexpr std::int64_t COMM_EVT_WRITE_UNANSWERED = 0xFB00;

// What a WM_MACHINE_NOTICE asks the windows to show, with its text: "IDS_CMachine_str6", "_str27",
// "_str63", "_str64", "_str65", "_str66". COMM_EVT_TASK_REFUSED is shown with "IDS_CMachine_str67".
constexpr std::int64_t MACHINE_NOTICE_PASSWORD_ACCEPTED = 1;   // the password register was written
constexpr std::int64_t MACHINE_NOTICE_LIMIT_REFUSED = 2;       // a value outside limits named by parameters
constexpr std::int64_t MACHINE_NOTICE_LIMIT_CHECK_DROPPED = 3; // a value was not applied: its check could not finish
constexpr std::int64_t MACHINE_NOTICE_FAULT_NOT_RECORDED = 4;  // the day file refused a fault record
constexpr std::int64_t MACHINE_NOTICE_ALARM_NOT_RECORDED = 5;  // ... an alarm-handling record
constexpr std::int64_t MACHINE_NOTICE_STATE_NOT_RECORDED = 6;  // ... a state record

// Connection states of a drive (connState); -1 before its first connect.
constexpr int MACHINE_STATE_NEW = -1;
constexpr int MACHINE_STATE_CONNECTED = 0;
constexpr int MACHINE_STATE_DISCONNECTED = 1;
constexpr int MACHINE_STATE_WAITING = 2;

// The model-code check of a drive.
constexpr int TYPE_CHECK_NONE = 0;
constexpr int TYPE_CHECK_MISMATCH = 1;
constexpr int TYPE_CHECK_ACCEPTED = 2;
// The model code read when the drive refused the read of its model's model-code register.
constexpr int TYPE_CODE_REFUSED = -1;

// Link kinds of a drive record (tagConverterInfo::nCommType: COMM_TYPE_SERIAL, _ETHERNET_UDP,
// _MODBUS_TCP of the project store) are not the library's channel types (enCommuType): the drive
// asks its channel manager for the channel type and reads the link kind from its record, and never
// compares the two.

// Identities of a drive's tasks; with the drive's address they are the library's duplicate key.
constexpr int TaskIdBlock(int taskType, int count, int reg)
{
    return static_cast<int>((static_cast<unsigned>(taskType) << 24) + (static_cast<unsigned>(count) << 16) +
                            static_cast<unsigned>(reg));
}
constexpr int TASK_ID_WRITE_BASE = 0x10000;        // + register: oscilloscope command writes
constexpr int TASK_ID_WRITE_SEQ_BASE = 0x08000000; // | sequence << 16 | register: value writes
constexpr int TASK_ID_LINK_WATCH = 0x02010000;     // + register: heartbeat, keep-alive, stream request
constexpr int TASK_ID_STATUS_NEXT = 1100;          // + position of the item opening the next block
constexpr int TASK_ID_STATUS_LAST = 1000;          // + position of the table's last item (below 100)
// The last block of a table of more than 100 items: 1000 + its last item would be the identity
// 1100 + q of another block of the table, and the library takes one identity once.
constexpr int TASK_ID_STATUS_LAST_HIGH = 1300; // + position of the last item (100 and above)
constexpr int StatusLastBlockId(int position)
{
    return position < 100 ? TASK_ID_STATUS_LAST + position : TASK_ID_STATUS_LAST_HIGH + position;
}
constexpr int TASK_ID_FAULT_WORDS = 2000;     // + number of status items
constexpr int TASK_ID_OSCI_POLL = 0x4FFF0000; // + (item << 8) + count
constexpr int TASK_ID_OSCI_POLL_LAST = 0x4FFFF000;
constexpr unsigned TASK_ID_TRANSFER = 0xF0000000u; // + (count << 16) + register
constexpr int TASK_ID_RECONNECT_PROBE = 0x13200;
constexpr int TASK_ID_FAULT_DETAILS = 0x0E000000;     // + (count << 16) + register: the one fault-detail read
constexpr int TASK_ID_CYCLIC_READ_FIRST = 0x03000000; // cyclic reads of runs (watched runs, extras)
constexpr int TASK_ID_CYCLIC_READ_LAST = 0x03FFFFFF;

// Period in ms of the status refresh classes 0 to 7 (class 0 is never refreshed).
constexpr int REFRESH_INTERVAL_TABLE[8] = {0, 10000, 5000, 2000, 1500, 1000, 500, 200};
constexpr int REFRESH_CLASS_COUNT = 8;

// Registers of the drives' own keep-alive and probe.
constexpr int REG_KEEP_ALIVE = 0x3200;
constexpr int REG_KEEP_ALIVE_VQ7400 = 0x3202;

// Periods and watchdog figures of the tasks a drive keeps queued.
constexpr int HEARTBEAT_PERIOD_MS = 180000;
constexpr int KEEP_ALIVE_PERIOD_MS = 120000;
constexpr int WATCH_READ_PERIOD_MS = 1500;
constexpr int EXTRA_READ_PERIOD_MS = 1000;
constexpr int FAULT_WORD_PERIOD_MS = 1000;
constexpr int OSCI_POLL_PERIOD_MS = 90;
constexpr int OSCI_STREAM_PERIOD_MS = 100;
constexpr int OSCI_KEPT_STATUS_PERIOD_MS = 2000;

// Registers one request may read: Modbus allows runs of 16 through the library, UDP 100.
constexpr int MAX_RUN_MODBUS = 16;
constexpr int MAX_RUN_UDP = 100;
