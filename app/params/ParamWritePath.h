// The one way a value typed into a parameter view reaches a drive. The parameter editor, the group
// pages and the marked list hand it the drive, the group and index of the parameter, the typed
// text, the text the cell showed before and the code text of the row; the path checks the text,
// normalises it to the parameter's decimals, turns it into the raw 16-bit word once, stores it in
// the drive's table, queues the single-register write and logs the change in the drive's
// "modify.kxdb". The views only paint what the result tells them.
//
// The bit and hexadecimal dialog and the drive password dialog open through here as well, so that
// every view reaches them alike.
//
// Threads: the user interface thread only. The drive's tables and its converter file are reached
// through the drive's own operations and under its lock.
#pragma once

#include <QString>

#include <cstdint>

class CMachine;
class QWidget;
struct tagFunCodeParam;
struct tagLimitValue;

namespace paramwrite {

enum class Outcome {
    Refused,   // not a value of the parameter's kind or outside its limits: nothing changed
    Pending,   // a limit names another parameter: the drive finishes the check later
    Unchanged, // the normalised value is the one shown: nothing written, nothing logged
    Written,   // stored, queued to the drive and logged
    NotSent,   // stored and logged, but the drive's link took no write (reported to the frame)
};

struct Result {
    Outcome outcome = Outcome::Refused;
    // What the value cell shows now: the old text when refused, the typed text while a dependent
    // check runs, the normalised text otherwise.
    QString cellText;
};

// The check of a typed text for Pgg.ii: the parameter's kind and limits, and the text wholly a
// value of that kind ("", "abc" and "12abc" are none, whatever the limits allow). A refused text is
// reported to the frame as the limit error of Pgg.ii and gives false. *result gets the check, its
// old text set, for the hand-over to the drive's dependent-limit check.
bool CheckTypedText(CMachine* drive, int group, int index, const QString& typed, const QString& oldText,
                    tagLimitValue* result);

// The whole path for a typed text: the check, the hand-over to the drive's dependent-limit check,
// the normalising, the raw value, the store, the write and the log.
Result WriteTypedValue(CMachine* drive, int group, int index, const QString& typed, const QString& oldText,
                       const QString& codeText);

// The path from the normalising on, for a text whose limits were checked already (a completed
// dependent-limit check, a group page's ApplyValue). A text that is no value of the parameter's
// kind is refused as the check would: reported as a limit error, the stored value shown again.
Result ApplyCheckedText(CMachine* drive, int group, int index, const QString& oldText, const QString& typed,
                        const QString& codeText);

// Stores a raw value that a dialog produced, writes it and logs it with the drive's own value text.
Result ApplyRawValue(CMachine* drive, int group, int index, std::uint16_t raw, const QString& oldText,
                     const QString& codeText);

// The bit and hexadecimal dialog on the parameter's stored value; a confirmed value that differs
// goes through ApplyRawValue. Unchanged when the user cancels or keeps the value.
Result EditInHexDialog(QWidget* parent, CMachine* drive, int group, int index, const QString& oldText,
                       const QString& codeText);

// The drive password dialog for the drive; its result (QDialog::Accepted or Rejected).
int SetDrivePassword(QWidget* parent, CMachine* drive);

// True for the model's password input: that value is never typed into a cell (it would be logged in
// clear); its double click opens the password dialog instead.
bool IsPasswordInput(const CMachine& drive, int group, int index);

// The text wholly a value of the parameter's kind: a decimal number for decimals and hidden values
// (an optional minus, digits, an optional point and digits), "0x" and hexadecimal digits for
// hexadecimal values, the number of one of its options for option lists.
bool IsValueOfKind(const tagFunCodeParam& param, const QString& text);

// The typed text with the parameter's decimals ("%0.*f" with as many decimals as |scale| has
// powers of ten); the text as it is for whole numbers, hexadecimal values and options.
QString NormalisedText(const tagFunCodeParam& param, const QString& text);

// The raw word of a normalised text by the parameter's display kind.
std::uint16_t RawValueOf(const tagFunCodeParam& param, const QString& normalised);

// Local time of a change as the log keeps it: "yyyy-MM-dd HH:mm:ss".
QString ChangeTimeText();

// Paints the value cell of Pgg.ii of the drive as written from this program (written false: as not
// written again) in each parameter view that shows that drive: the editor, the parameter window's
// page of the group and the marked list. A view that shows another drive is left alone.
void PaintWritten(CMachine* drive, int group, int index, bool written);

} // namespace paramwrite
