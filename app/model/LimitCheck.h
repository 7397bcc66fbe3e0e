// The check of a value the user typed against the parameter's display kind and limits, and the
// small text helpers it and the table readers share. Limits are texts: a number, or Pgg.ii naming
// another parameter whose current value is the limit; such a check is finished by the drive once
// it has read the named parameters (CMachine::CheckDependentLimits).
#pragma once

#include <QString>

#include <cstdint>

struct tagLimitValue {
    int32_t group = -1; // -1 for a parameter of the extra group, checked by register
    int32_t index = -1;
    int32_t address = -1; // register of a parameter checked by register, else -1
    QString maxText;      // upper limit text; the named parameter's value once read
    QString minText;
    QString newText;           // as typed
    QString oldText;           // the value text shown before the edit (set by the caller)
    bool valid = false;        // passed every check that could be made now
    bool limitIsParam = false; // a limit names another parameter and is still to be checked
    int32_t minParamAddr = -1; // register of the parameter the lower limit names; -1 none or read
    int32_t maxParamAddr = -1;
};

// "0".."9" 0..9, "a".."f" and "A".."F" 10..15, anything else -1.
int HexDigitValue(QChar c);
// -1 for an empty text, else how often c occurs.
int CountChar(const QString& text, QChar c);
// The hexadecimal digits after the first two characters (a "0X" prefix, not looked at); 0 for a
// text of two characters or fewer, -1 when a character is no hexadecimal digit. 32-bit value.
int ParseHexText(const QString& text);

// Checks text typed for parameter (group, index) of the model and function-code version, or, with
// address >= 0 or group / index < 0, for the extra-group parameter at that register. Reads only
// the loaded parameter model.
tagLimitValue CheckParameterValue(int group, int index, const QString& text, const QString& model,
                                  const QString& version, int address);
