/*
 * Takes a typed text through the check, the normalising and the conversion to one 16-bit word,
 * then stores, writes and logs that word. WriteTypedValue checks first and then either leaves the
 * rest to the drive, when a limit is another parameter, or calls ApplyCheckedText, which repeats
 * the kind test because texts also arrive there from outside. Typed texts and dialog values meet
 * in StoreWriteAndLog, the single place where a new word is stored. A text that fails a test is
 * posted as a limit error and leaves the stored value as it was.
 */
#include "ParamWritePath.h"

#include "CrtText.h"
#include "DlgHex.h"
#include "DlgSetPassWord.h"
#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "FunCodeData.h"
#include "LimitCheck.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ParamViews.h"
#include "ScaledValue.h"

#include <QDateTime>
#include <QDialog>

namespace paramwrite {

namespace {

const tagFunCodeParam* ParamOf(const CMachine& drive, int group, int index)
{
    const CFunCodeData* data = drive.GetFunCodeData();
    return data ? std::as_const(*data).GetParam(group, index) : nullptr;
}

// Decimals of a scale: how often |scale| divides by 10 before it reaches 1.
int DecimalsOf(int scale)
{
    int n = 0;
    for (int m = ScaleMagnitude(scale); m > 1; m /= 10)
        ++n;
    return n;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsDecimalNumber(const QString& t)
{
    // At least one digit must stand before the point, while none need follow it: "-3.25" and "5."
    // pass, ".5", "-", "+5" and "1e3" do not. The last line fails any text with characters left
    // over.
    int k = 0;
    if (k < t.size() && t.at(k) == QLatin1Char('-'))
        ++k;
    const int firstDigit = k;
    while (k < t.size() && IsDigit(t.at(k)))
        ++k;
    if (k == firstDigit)
        return false;
    if (k < t.size() && t.at(k) == QLatin1Char('.')) {
        ++k;
        while (k < t.size() && IsDigit(t.at(k)))
            ++k;
    }
    return k == t.size();
}

bool IsHexNumber(const QString& t)
{
    // The length test comes first, so both at() calls stay inside the text. Blanks between prefix
    // and digits are let through, so "0x 1F" passes; a prefix followed by blanks alone fails.
    if (t.size() < 3 || t.at(0) != QLatin1Char('0') || (t.at(1) != QLatin1Char('x') && t.at(1) != QLatin1Char('X')))
        return false;
    int k = 2;
    while (k < t.size() && t.at(k) == QLatin1Char(' '))
        ++k;
    if (k == t.size())
        return false;
    for (; k < t.size(); ++k)
        if (HexDigitValue(t.at(k)) < 0)
            return false;
    return true;
}

void PostLimitError(CMachine* drive, int group, int index)
{
    // Packs the parameter into one number: P09.12 gives 0x090C0000 before the event code is added
    // to the low bits. An index must stay below 256, or it would run into the group's bits.
    PostMachineMessage(WM_MACHINE_COMM_ERROR, drive,
                       (static_cast<std::int64_t>(group) << 24) | (static_cast<std::int64_t>(index) << 16) |
                           COMM_EVT_LIMIT_ERROR);
}

// Stores the raw value, then writes and logs it; the result by whether the link took the write.
Result StoreWriteAndLog(CMachine* drive, int group, int index, std::uint16_t raw, const QString& shownText,
                        const QString& oldText, const QString& codeText)
{
    const QString time = ChangeTimeText();
    // The old raw value is the stored one, never one read back from a display text ("****").
    const std::uint16_t oldRaw = drive->GetValue(group, index);
    drive->SetValueToWrite(group, index, raw);
    // Stays false unless the call reports that the link took the write; the value is already
    // stored by then, so NotSent still returns the new text.
    bool queued = false;
    CFormviewModifyPara::WriteAndRecord(drive, group, index, codeText, shownText, oldText, time, raw, oldRaw, &queued);
    return {queued ? Outcome::Written : Outcome::NotSent, shownText};
}

} // namespace

bool IsPasswordInput(const CMachine& drive, int group, int index)
{
    const int input = drive.GetPasswordInput();
    // The drive gives the parameter as one number, group * 256 + index, so 258 stands for P01.02.
    // A negative one matches no parameter, and the signs are tested so that group 1 with index -1
    // cannot pass for 255.
    return input >= 0 && group >= 0 && index >= 0 && group * 256 + index == input;
}

bool IsValueOfKind(const tagFunCodeParam& param, const QString& text)
{
    const QString t = text.trimmed();
    switch (param.showLevel) {
    case 0: {
        // The option texts begin with their number ("1:Second").
        if (t.isEmpty() || !IsDigit(t.at(0)))
            return false;
        const int v = WToI(t);
        // Compared by option value, not by position: among options 0, 2 and 5 a typed "2" passes
        // and "1" is refused.
        for (const tagFunCodeOption* o = param.options.get(); o; o = o->next.get())
            if (o->value == v)
                return true;
        return false;
    }
    case 2: return IsHexNumber(t);
    default: return IsDecimalNumber(t);
    }
}

QString NormalisedText(const tagFunCodeParam& param, const QString& text)
{
    const QString t = text.trimmed();
    if (param.showLevel == 0 || param.showLevel == 2 || ScaleMagnitude(param.scale) == 1)
        return t;
    // With a scale of 100, "2.5" becomes "2.50", so it compares equal to a cell that already shows
    // "2.50" and no needless write follows.
    return FormatFixed(WToF(t), DecimalsOf(param.scale));
}

std::uint16_t RawValueOf(const tagFunCodeParam& param, const QString& normalised)
{
    switch (param.showLevel) {
    case 0: return static_cast<std::uint16_t>(WToI(normalised));
    case 2: {
        const int v = CMachineManager::HexTextToInt(normalised);
        // A negative result becomes 0; the cast alone would turn -1 into 65535.
        return static_cast<std::uint16_t>(v < 0 ? 0 : v);
    }
    default:
        // Decimal and hidden values alike: the text states a number of 10^-d units.
        return ScaledRawValue(WToF(normalised), param.scale);
    }
}

QString ChangeTimeText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

void PaintWritten(CMachine* drive, int group, int index, bool written)
{
    if (!drive)
        return;
    if (CFormviewParaEdit* editor = GetFormviewParaEdit(); editor && editor->GetMachine() == drive)
        written ? editor->MarkWritten(group, index) : editor->ClearWritten(group, index);
    if (IGroupPageView* page = GetGroupPage(group); page && page->GetMachine() == drive)
        written ? page->MarkWritten(group, index) : page->ClearWritten(group, index);
    if (IMarkedParaView* marked = GetFormViewSelectPara(); marked && marked->GetMachine() == drive)
        written ? marked->MarkWritten(group, index) : marked->ClearWritten(group, index);
}

bool CheckTypedText(CMachine* drive, int group, int index, const QString& typed, const QString& oldText,
                    tagLimitValue* result)
{
    if (!drive)
        return false;
    const tagFunCodeParam* p = ParamOf(*drive, group, index);
    const QString text = typed.trimmed();
    tagLimitValue r = CheckParameterValue(group, index, text, drive->GetModelName(), drive->GetModelVersion(), -1);
    r.oldText = oldText;
    if (result)
        *result = r;
    // The check reads an empty text or "12abc" as a number; a value must be wholly one.
    if (!p || !r.valid || !IsValueOfKind(*p, text)) {
        PostLimitError(drive, group, index);
        return false;
    }
    return true;
}

Result WriteTypedValue(CMachine* drive, int group, int index, const QString& typed, const QString& oldText,
                       const QString& codeText)
{
    if (!drive)
        return {Outcome::Refused, oldText};
    const tagFunCodeParam* p = ParamOf(*drive, group, index);
    // A password typed into a cell would end up in the log in clear.
    if (!p || IsPasswordInput(*drive, group, index))
        return {Outcome::Refused, oldText};
    tagLimitValue r;
    if (!CheckTypedText(drive, group, index, typed, oldText, &r))
        return {Outcome::Refused, oldText};
    const QString text = typed.trimmed();
    // The check result carries the old text along for the drive to finish with. Nothing is stored
    // yet, so the cell keeps the trimmed text until that check ends.
    if (r.limitIsParam) {
        drive->CheckDependentLimits(r);
        return {Outcome::Pending, text};
    }
    return ApplyCheckedText(drive, group, index, oldText, text, codeText);
}

Result ApplyCheckedText(CMachine* drive, int group, int index, const QString& oldText, const QString& typed,
                        const QString& codeText)
{
    if (!drive)
        return {Outcome::Refused, oldText};
    const tagFunCodeParam* p = ParamOf(*drive, group, index);
    if (!p || IsPasswordInput(*drive, group, index))
        return {Outcome::Refused, oldText};
    if (!IsValueOfKind(*p, typed)) {
        // Never silent, also at the end of a dependent-limit check: the views that kept the typed
        // text show the stored value again.
        PostLimitError(drive, group, index);
        drive->SetValue(group, index, drive->GetValue(group, index));
        return {Outcome::Refused, oldText};
    }
    const QString n = NormalisedText(*p, typed);
    if (n == oldText)
        return {Outcome::Unchanged, n};
    // The word is made from the normalised text and not the typed one, so what is logged, shown
    // and written is the same rounded number.
    return StoreWriteAndLog(drive, group, index, RawValueOf(*p, n), n, oldText, codeText);
}

Result ApplyRawValue(CMachine* drive, int group, int index, std::uint16_t raw, const QString& oldText,
                     const QString& codeText)
{
    // No limit test and no comparison with the stored word run here: the caller answers for the
    // range, and a word equal to the stored one is written again.
    if (!drive || !ParamOf(*drive, group, index))
        return {Outcome::Refused, oldText};
    // The row shows the value as the drive's own text of it (what ValueText gives once stored).
    return StoreWriteAndLog(drive, group, index, raw, drive->FormatValue(group, index, raw), oldText, codeText);
}

Result EditInHexDialog(QWidget* parent, CMachine* drive, int group, int index, const QString& oldText,
                       const QString& codeText)
{
    if (!drive || !ParamOf(*drive, group, index))
        return {Outcome::Unchanged, oldText};
    const std::uint16_t stored = drive->GetValue(group, index);
    CDlgHex dialog(parent);
    // Group in the upper 16 bits, index in the lower: P07.02 goes in as 0x00070002, unlike the
    // group * 256 + index of IsPasswordInput.
    dialog.SetData(stored, (group << 16) | index, drive->GetModelName(), drive->GetModelVersion());
    dialog.SetMachine(drive);
    if (dialog.DoModal() != QDialog::Accepted || dialog.GetValue() == stored)
        return {Outcome::Unchanged, oldText};
    return ApplyRawValue(drive, group, index, dialog.GetValue(), oldText, codeText);
}

int SetDrivePassword(QWidget* parent, CMachine* drive)
{
    CDlgSetPassWord dialog(parent);
    dialog.SetMachine(drive);
    return dialog.DoModal();
}

} // namespace paramwrite
