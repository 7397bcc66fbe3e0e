// How a value the user typed into a parameter view reaches the drive: the text is brought to the
// parameter's decimals, turned into the register word by the parameter's display kind, stored in
// the drive's table (which tells the views) and written to the drive.
//
// The group pages call this one entry, so that the full write path (time text and modification
// log) can take its place without the pages changing.
//
// Everything here belongs to the user interface thread.
#pragma once

#include <QString>

#include <cstdint>

class CMachine;
struct tagFunCodeParam;

namespace paramwrite {

// The typed text as it is written and logged: a decimal value with the parameter's decimals
// ("%0.*f" in the C locale); an option or hexadecimal text as typed.
QString NormalisedText(const tagFunCodeParam& param, const QString& typed);

// The register word of a normalised text: an option list by its leading option number, a decimal
// by |scale| times the value, a hexadecimal text by its digits after "0x".
std::uint16_t RawValueOf(const tagFunCodeParam& param, const QString& normalised);

} // namespace paramwrite

// Writes what the user typed for Pgg.ii of the drive: nothing (false) without a drive or parameter,
// or when the normalised text equals the previous one; otherwise stores the value, writes it to
// the drive and returns true.
bool WriteTypedValue(CMachine* machine, int group, int index, const QString& oldText, const QString& newText);
