// Types shared by every user of the drive communication library: the task record, its
// enumerations and result codes, the callbacks, the serial line settings and the stream record.
#pragma once

#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

enum enTaskType : int {
    TASK_TYPE_ONCE_FIRST = 0,
    TASK_TYPE_ONCE = 1,
    TASK_TYPE_PERIODIC = 2,
    TASK_TYPE_CYCLIC = 3,
};
constexpr int TASK_LIST_COUNT = 4;

enum enTaskState : int {
    TASK_STATE_READY = 0,
    TASK_STATE_SUSPENDED = 1,
    TASK_STATE_DELETE = 2,
    TASK_STATE_WAITING = 3,
    TASK_STATE_FAILED = 4,
    TASK_STATE_FINISHED = 5,
};

// Result codes handed to a task's callback; any other value is the drive's Modbus exception
// code or the status byte of a UDP answer.
constexpr u8 TASK_RESULT_OK = 0;
constexpr u8 TASK_RESULT_TIMEOUT = 100;
constexpr u8 TASK_RESULT_CRC = 101;
constexpr u8 TASK_RESULT_FORMAT = 102;
// Never queued: its identity is held by a queued task that asks for something else. A caller told
// so at once gets false from UserAddTask; one whose task waited in the inbox gets this result.
constexpr u8 TASK_RESULT_REFUSED = 103;

enum enCommuType : int {
    COMMU_ETHERNET_UDP = 0,
    COMMU_ETHERNET_TCP = 1,
    COMMU_SERIAL = 2,
    COMMU_MODBUS_TCP = 3,
};

enum enCommuState : int {
    COMMU_CONNECTED = 0,
    COMMU_DISCONNECTED = 1,
    COMMU_CONNECTING = 2,
};

// Selections of queued tasks for CCommuManage::UserModifyTask.
enum enUserActionKind : int {
    ACTION_ALL_TASK = 0,
    ACTION_LIST_ADDRESS = 1,
    ACTION_ADDRESS = 2,
    ACTION_ADDRESS_ID = 3,
    ACTION_ADDRESS_ID_RANGE = 4,
};

enum enUserModifyWhat : int {
    MODIFY_STATE = 0,
    MODIFY_PERIOD = 1,
    MODIFY_TIMEOUT = 2,
    MODIFY_RETRY = 3,
};

constexpr int TASK_DATA_WORDS = 256;

// Function codes of the Modbus master side spoken on serial and Modbus-TCP links (a task's
// byFunCode there).
constexpr u8 MODBUS_FUN_READ_REGISTERS = 3;   // read holding registers
constexpr u8 MODBUS_FUN_WRITE_REGISTER = 6;   // write one register
constexpr u8 MODBUS_FUN_WRITE_REGISTERS = 16; // write several registers (serial links only)
// Set in the function code of an answer that carries an exception code instead of data.
constexpr u8 MODBUS_FUN_EXCEPTION_FLAG = 0x80;

// Commands of the drives' own UDP protocol (a task's byFunCode on a UDP link), and the two
// commands of the oscilloscope stream.
constexpr u8 UDP_CMD_READ_REGISTERS = 3;
constexpr u8 UDP_CMD_WRITE_REGISTER = 6;
constexpr u8 UDP_CMD_WRITE_REGISTERS = 7;
constexpr u8 UDP_CMD_OSCILLO_REQUEST = 8;
constexpr u8 UDP_CMD_STREAM_RECORDS = 10; // a counted run of records with an extra value
constexpr u8 UDP_CMD_STREAM_BLOCK = 37;   // exactly ten records
// The direction byte of a UDP datagram.
constexpr u8 UDP_DIR_REQUEST = 0;
constexpr u8 UDP_DIR_ANSWER = 1;
constexpr u8 UDP_DIR_STREAM = 2;

using TaskCallBackFunc = void (*)(void* pUser, int nID, u32 dwAddress, u8 byFunCode, int nRegister, int nCount,
                                  u16* pData, int nTag, enCommuType type, enCommuState state, u8 byResult);

struct tagTaskItem {
    int nType = TASK_TYPE_ONCE;
    int nState = TASK_STATE_READY;
    int nID = 0;
    int nPeriod = 0;
    int nLastTime = 0;
    u16 wTimeOut = 0;
    u8 byRetry = 0;
    u8 byRetryReload = 0;
    TaskCallBackFunc pCallBack = nullptr;
    void* pUser = nullptr;
    u32 dwAddress = 0;
    u8 byFunCode = 0;
    int nRegister = 0;
    int nCount = 0;
    u16 wData[TASK_DATA_WORDS] = {};
    int nFrameLen = 0;
    int nTag = 0;
};

struct tagUserAction {
    int nAction = ACTION_ALL_TASK;
    int nList = 0;
    int nWhat = MODIFY_STATE;
    u32 dwAddress = 0;
    int nIDFrom = 0;
    int nIDTo = 0;
};

struct tagSerialInfo {
    int nPort = 1;
    int nBaud = 19200;
    int nDataBits = 8;
    int nStopBits = 1;
    char cParity = 'n';
};

#pragma pack(push, 1)
// One record of the oscilloscope stream, exactly as it lies in the datagram (little-endian).
struct tagEthernetOscilloBody {
    u16 wChannel;
    u16 wAddress;
    u16 wSample[64];
};
#pragma pack(pop)
static_assert(sizeof(tagEthernetOscilloBody) == 132);

using OscilloCallBackFunc = void (*)(void* pUser, u32 dwSender, u16 wCount, u16 wExtra, u32 dwPacket,
                                     tagEthernetOscilloBody* pRecords);

// Callbacks by which a transport reports to its owner (the channel manager).
using CommuStateCallBackFunc = void (*)(void* pOwner, enCommuType type, enCommuState state);
using CommuRecvCallBackFunc = void (*)(void* pOwner, enCommuType type, const u8* pData, u32 dwPeer, int nLength);

// Peer value a serial transport reports with every block.
constexpr u32 COMMU_PEER_SERIAL = 0xFFFFFFFFu;
