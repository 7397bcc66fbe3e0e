// Serial transport: a COM port opened exclusively in raw mode with the drive's line settings.
//
// COM port numbers, as projects store them, name Linux devices as follows (see comm/README.md):
//   COM1..COM16  -> /dev/ttyS0..ttyS15
//   COM17..COM48 -> /dev/ttyUSB0..ttyUSB31
//   COM49..COM80 -> /dev/ttyACM0..ttyACM31
// The environment variable KIVORA_COM<n> (for example KIVORA_COM3=/dev/serial/by-id/...) or
// SetComDevicePath names another device for COM n; tests point it at a pseudo-terminal.
#pragma once

#include "CommuBase.h"

#include <atomic>
#include <string>
#include <termios.h>

class CCommuSerial : public CCommuBase {
public:
    explicit CCommuSerial(const tagSerialInfo& info);
    ~CCommuSerial() override;

    bool Connect() override;
    void Disconnect() override;
    // Drops what is queued in both directions of the port.
    bool ClearComBuf() override;

    // 0 another port, 1 same port and settings, -1 same port with another setting.
    int IsExist(const tagSerialInfo& info) const;
    const tagSerialInfo& GetSerialInfo() const { return m_info; }

    // Turns baud, parity, data bits and stop bits into raw-mode terminal settings over what
    // tio holds; false for a setting a serial line cannot take (parity other than n/e/o,
    // a non-standard baud rate, data bits outside 5..8, stop bits other than 1 or 2).
    static bool BuildLineSettings(const tagSerialInfo& info, termios& tio);

    // The device of COM nPort: an override, then KIVORA_COM<n>, then the fixed table; empty when
    // the number names no device.
    static std::string GetComDevicePath(int nPort);
    // Names the device of COM nPort for this process; an empty path removes the override.
    static void SetComDevicePath(int nPort, const std::string& path);

    // Time between attempts to reopen a port that went away: starts here, doubles, at most 5 s.
    static constexpr int RECONNECT_FIRST_MS = 200;
    static constexpr int RECONNECT_MAX_MS = 5000;

protected:
    void ThreadProc_ReceiveNormal() override;
    void WriteFrame(const u8* pData, int nLength, u32 dwDest) override;

private:
    int OpenPort(); // opened, locked and configured descriptor, or -1
    void ClosePort();

    tagSerialInfo m_info;
    std::atomic<int> m_fd{-1};
    bool m_bConnected = false;
};
