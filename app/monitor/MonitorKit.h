// What the monitoring views share: language texts, a drive's name, the rows of its model's ALARM
// table by position, and the fault bits of the power-cell models mapped to those rows.
#pragma once

#include "FunCodeData.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QFontMetrics;
class QWidget;
class CTreeListCtrl;

#include <array>
#include <cstdint>
#include <vector>

class CMachine;

namespace monitorkit {

// The background of the monitoring views (BGR).
inline constexpr std::uint32_t kBackground = 0xFFEBDC;
// The run-state value of a drive in fault; the uMPX counts its states otherwise.
inline constexpr int kRunStateFault = 4;
inline constexpr int kMpxRunStateFault = 3;

// The text of a language key (empty without an application).
QString Text(const char* key);
// The text of control `id` of dialog `dialog` (key "IDD<dialog>_<id>").
QString DialogText(int dialog, int id);

// The three texts of ALARM row `row` (0-based) of the drive's parameter model; empty texts for a
// row at or beyond the table's count, or without a table.
struct AlarmTexts {
    QString code;
    QString name;
    QString reason;
    QString solution;
};
AlarmTexts AlarmRow(const CMachine* machine, int row);

// The ALARM rows named by the set bits of a drive's fault words, in the order they are listed.
// `words` are the VQ7400's three 32-bit words or the uMPX's four 16-bit words.
//   StatusTree: VQ7400 bits 0..15 of word 0 give row b, bits 0..31 of word 1 row 16 + b, bits 0..15
//     of word 2 row 44 + b; uMPX word k bit b row 16k + b.
//   CurrentFaults: VQ7400 bits 0..31 of word 0, 1, 2 give rows b, 24 + b, 54 + b; uMPX as above.
// Each entry names the word, the bit and the ALARM row.
struct FaultBit {
    int word;
    int bit;
    int row;
};
enum class FaultMap { StatusTree, CurrentFaults };
std::vector<FaultBit> Vq7400FaultBits(const std::array<std::uint32_t, 3>& words, FaultMap map);
std::vector<FaultBit> MpxFaultBits(const std::array<std::uint16_t, 4>& words);

// The VQ7400 unit-state text of the control panel, from the drive's unit-state word (register
// 4105): 0 and 1 their own texts, any other value, and a word the drive never answered, the
// unknown state.
QString Vq7400UnitStateText(const CMachine& machine);

// A VQ7400's fault words are unread until the drive has read them: it starts all three at -1 and
// stores all three with each read, so only the three marks together say "unread". A word read
// with bit 31 set (negative), or with all its bits set, is a fault word like any other.
constexpr bool IsUnreadFaultWords(const std::array<int, 3>& words)
{
    return words[0] == -1 && words[1] == -1 && words[2] == -1;
}

// The width a drop-down list needs to show its longest entry whole, by its own style and font.
int ComboWidthForEntries(const QComboBox* list);

// A column heading broken into lines no wider than `room` pixels by the font's metrics, at blanks
// and between Chinese characters; a word wider than the room keeps a line of its own.
QString WrapHeading(const QString& text, const QFontMetrics& fm, int room);
// The narrowest a column of the list may get to show `text` (its lines split at "\n") whole under
// the list's header.
int HeadingFloor(const QWidget* list, const QString& text);
// Columns that share `width` pixels of a tree-list, inserted in order, each at its position (or at
// the end): each heading is broken into lines that fit an equal share, and each column takes a
// share of the width in proportion to its heading's widest line, never less than that line.
struct SharedColumn {
    int position;
    QString heading;
    int format;
};
void InsertSharedColumns(CTreeListCtrl* list, const std::vector<SharedColumn>& columns, int width);

} // namespace monitorkit
