// An IPv4 address entry of four fields of 0 to 255, as the dialogs' IP address controls: a field
// may be blank, the address reads with blank fields as 0, and a change the user makes in a field is
// reported (IPN_FIELDCHANGED); an address set by the program is not.
//
// Threads: the user interface thread.
#pragma once

#include "CommuDefine.h"

#include <QWidget>

#include <array>

class QLineEdit;

class CIPAddressCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    // The address with its first octet in the highest byte.
    void SetAddress(u32 ip);
    void SetAddress(int a, int b, int c, int d);
    // Fills ip (blank fields read as 0) and returns the number of fields that are not blank.
    int GetAddress(u32& ip) const;
    // The address, blank fields as 0.
    u32 Address() const;
    bool IsBlank() const;
    void ClearAddress();
    QLineEdit* Field(int i) const { return fields_[static_cast<std::size_t>(i)]; }

signals:
    // The user changed field (0..3) to value (-1: blank).
    void FieldChanged(int field, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEdited(int field);

    std::array<QLineEdit*, 4> fields_{};
};
