// The link settings of one drive of the open project (dialog 431): serial (COM port, station and
// line settings) or Ethernet UDP (IP address, data and oscilloscope ports). OK checks the entries
// against the project's other drives, settles what the change means for the oscilloscope and
// applies it through CMachineManager::ModifyMachineInfo. The drives that share a serial line with
// the drive move with it: each takes the new port and line settings, the drive itself also the new
// station. A drive on another link kind (Modbus-TCP) opens with no link type chosen.
//
// Threads: the user interface thread.
#pragma once

#include "DriveDialogCommon.h"

#include <filebase/ProjectFile.h>

#include <QDialog>
#include <QMap>

class CIPAddressCtrl;
class CKXLanHandle;
class CMachine;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSetCommu : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 431;
    static constexpr int kMaxStation = 247;

    // lan: the texts; it must outlive the dialog.
    explicit CDlgSetCommu(const CKXLanHandle* lan = nullptr, QWidget* parent = nullptr);
    ~CDlgSetCommu() override;

    // The drive whose link is edited, before DoModal.
    void SetMachine(CMachine* machine) { pMachine = machine; }
    int DoModal() { return exec(); }

    // Message handlers.
    bool OnInitDialog();
    void OnCbnSelchangeCommType();
    void OnCbnSelchangeOsciPort();
    void OnCbnSelchangeDataPort();
    void OnBnClickedOk();

    QComboBox* CommTypeCombo() const { return commType_; }
    CIPAddressCtrl* IpCtrl() const { return ip_; }
    QLineEdit* StationEdit() const { return station_; }
    QComboBox* ComPortCombo() const { return comPort_; }
    QComboBox* BaudCombo() const { return detail_.baud; }
    QComboBox* ParityCombo() const { return detail_.parity; }
    QComboBox* DataBitsCombo() const { return detail_.dataBits; }
    QComboBox* StopBitsCombo() const { return detail_.stopBits; }
    QComboBox* DataPortCombo() const { return detail_.dataPort; }
    QComboBox* OsciPortCombo() const { return detail_.osciPort; }
    QLabel* Label(int id) const;
    QPushButton* OkButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Text(const char* key) const;
    void Refuse(const char* key);
    bool Ask(const char* key);
    void LayoutFor(drivedlg::LinkKind kind);
    // The drive's record (a copy); false without one.
    bool RecordOf(CMachine* machine, tagConverterInfo* out) const;
    // Stops the drive's acquisition when it samples and the user agrees; false on a No.
    bool SettleSampling(int position);

    const CKXLanHandle* lan_;
    CMachine* pMachine = nullptr;
    tagConverterInfo newInfo;
    bool initialised_ = false;

    QGroupBox* kindGroup_ = nullptr;
    QGroupBox* linkGroup_ = nullptr;
    QComboBox* commType_ = nullptr;
    CIPAddressCtrl* ip_ = nullptr;
    QLineEdit* station_ = nullptr;
    QComboBox* comPort_ = nullptr;
    drivedlg::LinkDetailGroup detail_;
    QMap<int, QLabel*> labels_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
