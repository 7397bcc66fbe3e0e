// How a group page's value reaches the drive until the shared typed-value write path takes its
// place: the text, whose limits were checked already, is brought to the parameter's decimals,
// turned into the register word by the parameter's display kind, stored in the drive's table
// (which tells the views) and written to the drive. The entry has the form of the write path's
// entry for checked texts, so that the page calls the write path in its place unchanged.
//
// Everything here belongs to the user interface thread.
#pragma once

#include <QString>

#include <cstdint>

class CMachine;
struct tagFunCodeParam;

namespace pagewrite {

// The typed text as it is written: a decimal value with the parameter's decimals ("%0.*f" in the C
// locale); an option or hexadecimal text as typed.
QString NormalisedText(const tagFunCodeParam& param, const QString& typed);

// The register word of a normalised text: an option list by its leading option number, a decimal
// by |scale| times the value, a hexadecimal text by its digits after "0x".
std::uint16_t RawValueOf(const tagFunCodeParam& param, const QString& normalised);

// Writes what the user typed for Pgg.ii of the drive: nothing (false) without a drive or parameter,
// or when the normalised text equals the previous one; otherwise stores the value, writes it to
// the drive and returns true. codeText names the row ("Pgg.ii") for the modification log.
bool ApplyCheckedText(CMachine* drive, int group, int index, const QString& oldText, const QString& typed,
                      const QString& codeText);

} // namespace pagewrite
