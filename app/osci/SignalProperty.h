// The signal properties dialog of one oscilloscope channel: the value range drawn across the plot
// height, the curve's line width, style and colour, and a time shift of the channel's samples
// against the other channels.
//
// The range is shown and typed in the channel's own unit. While a zoom is in force it is the
// channel's zoom entry (what the plot shows), otherwise the channel's range. A new range also goes
// into row nRow of the signal table of every project drive the channel names (its name, link,
// model and version) and into that drive's range file "OscMaxMinVal.omv".
//
// User interface thread only. The channel set is changed under the trend lock; the shift buttons
// are disabled while any drive samples, so that no stream writes the ring during a shift.
#pragma once

#include "OsciChannelSet.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CFormviewOsciView;
class CFormviewOsciListBar;
class QComboBox;
class QLineEdit;
class QPushButton;

// Milliseconds beyond which a shift does nothing, and samples per millisecond (64 per 32 ms).
inline constexpr int MAX_TIME_SHIFT_MS = 2100;
inline constexpr int SAMPLES_PER_MS = 2;

// --- the range conversion of the dialog ---
//
// term: the current 16-bit value of the channel's first conversion term (kinds 2, 4, 5 and 6 of
// live data), null when it cannot be read. A conversion whose divisor (either way) is zero, or
// that needs a term value it has not, cannot be made: the text is then the raw value, and a typed
// value is refused.

bool CanConvertSignalRange(const tagOsciChannel& channel, bool fileView, const std::uint16_t* term);
// The text of raw range value r as the dialog shows it.
QString SignalRangeText(const tagOsciChannel& channel, int raw, bool fileView, const std::uint16_t* term);
// The raw value of typed value v (moved 0.005 away from zero, converted in double precision,
// truncated toward zero); false when it cannot be converted or lies outside the 32-bit range.
bool SignalRangeRaw(const tagOsciChannel& channel, double typed, bool fileView, const std::uint16_t* term, int* raw);

class CSignalProperty : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 406;

    // channel: 0..19. The view is the active oscilloscope view.
    explicit CSignalProperty(int channel, QWidget* parent = nullptr);

    // True when the index names a channel of the set.
    bool HasChannel() const { return m_pChannel != nullptr; }

    void OnBnClickedColor();
    // False when something was refused or a range file could not be written: the dialog stays
    // open.
    bool OnBnClickedOk();
    void OnBnClickedShiftLeft();
    void OnBnClickedShiftRight();
    // 1 when a text of the range or width, the style or the colour differs from the opening; 0
    // while an acquisition runs.
    int IsChanged() const;
    // Rotates the channel's whole ring by 2 samples per millisecond, to the left (earlier) or the
    // right (later); more than MAX_TIME_SHIFT_MS does nothing.
    void ShiftChannel(int left, int ms);

    // The texts and values shown at opening.
    QString m_strNote;
    QString m_strUpper;
    QString m_strLower;
    QString m_strWidth;
    COLORREF m_crColor = 0;
    int m_nStyle = 0;
    int m_nChannel = 0;
    tagOsciChannel* m_pChannel = nullptr;
    int m_nZoomMarker = 0;
    tagOsciZoomUndo::tagEntry* m_pEntry = nullptr;

private:
    void OnInitDialog();
    void OnShift(int left);
    bool TermValue(std::uint16_t* value) const;
    void Refuse(const char* key);

    QLineEdit* m_editUpper = nullptr;  // 1167
    QLineEdit* m_editLower = nullptr;  // 1169
    QLineEdit* m_editWidth = nullptr;  // 1170
    QComboBox* m_comboStyle = nullptr; // 1089
    QLineEdit* m_editShift = nullptr;  // 1239
    QPushButton* m_btnLeft = nullptr;  // 1142
    QPushButton* m_btnRight = nullptr; // 1178
};

// What the channel list's double click opens: the dialog for the channel, modal, over the list
// bar. On OK the view is redrawn (the caller refreshes the channel's row). Returns the dialog's
// result (QDialog::Rejected for an index that names no channel).
int OpenSignalProperty(CFormviewOsciView* view, CFormviewOsciListBar* bar, int channel);
