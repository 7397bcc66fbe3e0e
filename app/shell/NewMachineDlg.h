// The add-drive dialog (dialog 421): the model, function-code version, name and link of a drive to
// add to the open project, or of the first drive of a new project. With "several drives" it
// searches a range of stations or IP addresses (CFindMachine), lets the user choose among the
// drives that answered (CFindMachineDlg) and hands back every chosen record. It adds nothing
// itself: the caller reads GetAddInfos and the project's new running drive number after OK.
//
// The layout follows the link kind: serial shows the station range, the COM port and the line
// settings; Ethernet UDP the IP range and the two ports; Modbus-TCP one IP address, a station and
// the port.
//
// Threads: the user interface thread.
#pragma once

#include "DriveDialogCommon.h"

#include <filebase/ProjectFile.h>

#include <QDialog>
#include <QMap>

#include <functional>

#include <vector>

class CDlgProgress;
class CFindMachineDlg;
class CIPAddressCtrl;
class CKXLanHandle;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CNewMachineDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 421;
    static constexpr int kMaxStation = 247;
    static constexpr int kMaxUnit = 255;

    // lan: the texts; it must outlive the dialog.
    explicit CNewMachineDlg(const CKXLanHandle* lan = nullptr, QWidget* parent = nullptr);
    ~CNewMachineDlg() override;

    // The project's running drive number, before DoModal.
    void SetMaxNum(int n) { nMaxNum = n; }
    int GetMaxNum() const { return nMaxNum; }
    int DoModal() { return exec(); }
    // After QDialog::Accepted: the records to add.
    int GetAddCount() const { return nAddCount; }
    const std::vector<tagConverterInfo>& GetAddInfos() const { return addInfos; }

    // The newest function-code version loaded for the model (given by name or by display text);
    // "V1.00" when none is loaded.
    QString GetLatestVersion(const QString& model) const;

    // Message handlers.
    bool OnInitDialog();
    void OnCbnSelchangeModel();
    void OnCbnSelchangeVersion();
    void OnCbnSelchangeCommType();
    void OnBnClickedSingle();
    void OnBnClickedMulti();
    void OnBnClickedOk();
    void OnCbnSelchangeOsciPort();
    void OnCbnSelchangeDataPort();
    void OnIpnFieldchangedStartIp();
    void OnIpnFieldchangedEndIp();
    void OnEnChangeStartAddr();

    // Controls, by their resource roles.
    QComboBox* ModelCombo() const { return model_; }
    QComboBox* VersionCombo() const { return version_; }
    QComboBox* CommTypeCombo() const { return commType_; }
    QLineEdit* NameEdit() const { return name_; }
    CIPAddressCtrl* StartIp() const { return startIp_; }
    CIPAddressCtrl* EndIp() const { return endIp_; }
    QLineEdit* StartStation() const { return startStation_; }
    QLineEdit* EndStation() const { return endStation_; }
    QLineEdit* TcpStation() const { return tcpStation_; }
    QComboBox* ComPortCombo() const { return comPort_; }
    QRadioButton* SingleRadio() const { return single_; }
    QRadioButton* MultiRadio() const { return multi_; }
    QComboBox* BaudCombo() const { return detail_.baud; }
    QComboBox* ParityCombo() const { return detail_.parity; }
    QComboBox* DataBitsCombo() const { return detail_.dataBits; }
    QComboBox* StopBitsCombo() const { return detail_.stopBits; }
    QComboBox* DataPortCombo() const { return detail_.dataPort; }
    QComboBox* OsciPortCombo() const { return detail_.osciPort; }
    QLabel* Label(int id) const;
    QGroupBox* DetailGroup() const { return detail_.group; }
    QPushButton* OkButton() const { return ok_; }

    // Called with the search's progress dialog before it runs, and with the chooser before it runs
    // (tests make them off-screen).
    void SetSearchHooks(std::function<void(CDlgProgress&)> progress, std::function<void(CFindMachineDlg&)> chooser);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Text(const char* key) const;
    void Refuse(const char* key);
    QString ModelName(const QString& displayText) const;
    void ApplyLayout(drivedlg::LinkKind kind);
    // Step 5 of OK: the link fields of record 0; false after a refusal.
    bool TakeLinkFields(drivedlg::LinkKind kind);
    void SearchAndChoose(drivedlg::LinkKind kind);

    const CKXLanHandle* lan_;
    int nMaxNum = 1;
    int nAddCount = 0;
    tagConverterInfo record0;
    std::vector<tagConverterInfo> addInfos;
    QMap<QString, QString> mapModelText; // display text -> model name
    bool initialised_ = false;
    std::function<void(CDlgProgress&)> progressHook_;
    std::function<void(CFindMachineDlg&)> chooserHook_;

    QGroupBox* basicGroup_ = nullptr;
    QGroupBox* linkGroup_ = nullptr;
    QComboBox* model_ = nullptr;
    QComboBox* version_ = nullptr;
    QComboBox* commType_ = nullptr;
    QLineEdit* name_ = nullptr;
    CIPAddressCtrl* startIp_ = nullptr;
    CIPAddressCtrl* endIp_ = nullptr;
    QLineEdit* startStation_ = nullptr;
    QLineEdit* endStation_ = nullptr;
    QLineEdit* tcpStation_ = nullptr;
    QComboBox* comPort_ = nullptr;
    QRadioButton* single_ = nullptr;
    QRadioButton* multi_ = nullptr;
    drivedlg::LinkDetailGroup detail_;
    QMap<int, QLabel*> labels_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    drivedlg::CNameCharFilter* filter_ = nullptr;
};
