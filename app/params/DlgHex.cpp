/*
 * Shows a 16-bit value as a fixed row and an editable working copy, and lets the user change the
 * copy by bit, in decimal or in hexadecimal. Every entry ends in ToggleBit and ShowModified, which
 * rewrite all three forms from modified_, so that field alone holds the state. SetData, and
 * SetMachine where a limit may name another parameter, must come before DoModal, because
 * OnInitDialog works out limits, enabled bits and texts from them. Limits are not applied while
 * typing; OnBnClickedOk judges the finished value.
 */
#include "DlgHex.h"

#include "CrtText.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "LimitCheck.h"
#include "Machine.h"
#include "MachineConfigList.h"
#include "ParamViewKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// One hook is shared by all dialogs of this class. Being a function-local static, it is
// constructed on first use, so it can be installed at any time; an empty function means no hook.
CDlgHex::ModalHook& HexHook()
{
    static CDlgHex::ModalHook hook;
    return hook;
}

// Hexadecimal digits only, whether typed or pasted; small letters become capitals.
class CHexDigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty text passes, so the user can clear the edit; OnHexEdited then reads it as 0.
    // Capitals are written back through the reference, which keeps typed text in the same form as
    // the %X output of ShowModified.
    State validate(QString& input, int&) const override
    {
        for (QChar c : input)
            if (HexDigitValue(c) < 0)
                return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

// Control ids of the modified row: bits 15 .. 2 are 1137 .. 1150, bits 1 and 0 are 1153 and 1154.
int ModifiedBitId(int bit) { return bit >= 2 ? 1137 + (15 - bit) : (bit == 1 ? 1153 : 1154); }

QLabel* Label(const char* key, int id, QWidget* parent)
{
    auto* label = new QLabel(paramkit::Text(key), parent);
    label->setProperty("ctrlId", id);
    return label;
}

} // namespace

// Builds both rows with one lambda and leaves the values and limits to OnInitDialog. The edits
// exist only after both makeRow calls, so the read-only settings, validators and connections have
// to follow them.
CDlgHex::CDlgHex(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgHex"));
    setWindowTitle(paramkit::Text("IDD411_Title"));
    auto* outer = new QVBoxLayout(this);

    auto makeRow = [&](bool modified) {
        auto* box = new QGroupBox(paramkit::Text(modified ? "IDD411_1187" : "IDD411_1186"), this);
        box->setProperty("ctrlId", modified ? 1187 : 1186);
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(2);
        grid->addWidget(Label("IDD411_1188", modified ? 1189 : 1188, box), 1, 0);
        for (int bit = kBits - 1; bit >= 0; --bit) {
            // The highest bit stands leftmost: bit 15 goes to column 1 and bit 0 to column 16, as
            // column 0 holds the row's label.
            const int column = kBits - bit;
            auto* number = new QLabel(QString::number(bit), box);
            number->setAlignment(Qt::AlignCenter);
            grid->addWidget(number, 0, column);
            auto* button = new QPushButton(QStringLiteral("0"), box);
            button->setAutoDefault(false);
            button->setFixedWidth(24);
            // The initial row's ids run without a gap, from 1121 for bit 15 to 1136 for bit 0; the
            // modified row's do not, hence the helper.
            button->setProperty("ctrlId", modified ? ModifiedBitId(bit) : 1121 + (15 - bit));
            grid->addWidget(button, 1, column);
            if (modified) {
                modifiedBits_[bit] = button;
                connect(button, &QPushButton::clicked, this, [this, bit] { ToggleBit(bit); });
            } else {
                button->setEnabled(false);
                initialBits_[bit] = button;
            }
        }
        auto* numbers = new QHBoxLayout;
        numbers->addWidget(Label("IDD411_1190", modified ? 1191 : 1190, box));
        auto* dec = new QLineEdit(box);
        dec->setProperty("ctrlId", modified ? 1155 : 1151);
        numbers->addWidget(dec, 1);
        numbers->addWidget(Label("IDD411_1192", modified ? 1193 : 1192, box));
        auto* hex = new QLineEdit(box);
        hex->setProperty("ctrlId", modified ? 1156 : 1152);
        numbers->addWidget(hex, 1);
        grid->addLayout(numbers, 2, 0, 1, kBits + 1);
        outer->addWidget(box);
        if (modified) {
            modifiedDec_ = dec;
            modifiedHex_ = hex;
        } else {
            initialDec_ = dec;
            initialHex_ = hex;
        }
    };
    makeRow(false);
    makeRow(true);

    initialDec_->setReadOnly(true);
    initialHex_->setReadOnly(true);
    // Validators judge typed and pasted text alike.
    modifiedDec_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), modifiedDec_));
    modifiedHex_->setValidator(new CHexDigitsValidator(modifiedHex_));
    // textEdited fires for user input only, not for setText. With textChanged, the rewriting in
    // ShowModified would call these handlers again.
    connect(modifiedDec_, &QLineEdit::textEdited, this, &CDlgHex::OnDecimalEdited);
    connect(modifiedHex_, &QLineEdit::textEdited, this, &CDlgHex::OnHexEdited);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(paramkit::Text("IDD411_1"), this);
    ok_->setProperty("ctrlId", 1);
    ok_->setDefault(true);
    cancel_ = new QPushButton(paramkit::Text("IDD411_2"), this);
    cancel_->setProperty("ctrlId", 2);
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    // OK goes through the limit check instead of straight to QDialog::accept. Enter takes the same
    // path, since accept() is overridden to call OnBnClickedOk.
    connect(ok_, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Only stores the input. Clearing prepared_ marks the limits as stale, so that they are worked out
// again for the new parameter before OK judges a value.
void CDlgHex::SetData(std::uint16_t value, int code, const QString& model, const QString& version)
{
    initial_ = value;
    modified_ = value;
    code_ = code;
    model_ = model;
    version_ = version;
    prepared_ = false;
}

void CDlgHex::SetModalHook(ModalHook hook) { HexHook() = std::move(hook); }

// Preparation runs on every call and before the hook is tried, so a hook sees the same limits,
// texts and enabled bits as a user would. It also resets the working copy to the initial value.
int CDlgHex::DoModal()
{
    OnInitDialog();
    if (HexHook())
        return HexHook()(*this);
    return exec();
}

// Text that is empty or does not start with a letter goes to WToI as a plain number. Otherwise it
// must look like "P02.15", read as group 2, index 15. Another letter, no drive, no digits before
// the dot or an unknown parameter gives 0.
int CDlgHex::LimitValue(const QString& limit) const
{
    const QString text = limit.trimmed();
    if (text.isEmpty() || !text.at(0).isLetter())
        return WToI(text);
    // A limit named by another parameter: its stored value as that parameter shows it.
    if ((text.at(0) != QLatin1Char('P') && text.at(0) != QLatin1Char('p')) || !machine_)
        return 0;
    const QString rest = text.mid(1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return 0;
    const int g = WToI(rest.left(dot));
    const int i = WToI(rest.mid(dot + 1));
    const CFunCodeData* data = machine_->GetFunCodeData();
    const tagFunCodeParam* named = data ? std::as_const(*data).GetParam(g, i) : nullptr;
    if (!named)
        return 0;
    const std::uint16_t raw = machine_->GetValue(g, i);
    // A negative scale marks a signed parameter, and its magnitude is the divisor. For example,
    // raw 0xFFF6 with scale -10 is read as -10 and gives -1, while scale 10 gives 65526 / 10 =
    // 6552. The division drops the fraction; scale 0 divides by 1.
    const long v = named->scale < 0 ? static_cast<long>(static_cast<std::int16_t>(raw)) : static_cast<long>(raw);
    const int magnitude = named->scale == 0 ? 1 : std::abs(named->scale);
    return static_cast<int>(v / magnitude);
}

void CDlgHex::OnInitDialog()
{
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    const CFunCodeData* data = GetMachineConfigList()->Find(model_, version_);
    // The code holds the group in its upper 16 bits and the index in its lower 16: 0x0002000F is
    // group 2, index 15. If the model or parameter is not found, both limits become 0 and the
    // modified row is locked.
    const tagFunCodeParam* p = data ? std::as_const(*data).GetParam(code_ >> 16, code_ & 0xFFFF) : nullptr;
    min_ = p ? LimitValue(p->minVal) : 0;
    max_ = p ? LimitValue(p->maxVal) : 0;
    modified_ = initial_;

    const bool readOnly = !p || paramkit::IsReadOnlyLevel(p->writeLevel);
    // The bits up to the highest one the upper limit uses; a limit of 0 or below offers none.
    int highest = -1;
    // A limit above 0xFFFF uses bits beyond the row, so all 16 are offered. Otherwise the scan
    // stops at the first set bit from the top: a limit of 50 (binary 110010) gives bit 5 and
    // enables bits 0 to 5. These can still form 63, which OK refuses.
    if (max_ > 0xFFFF)
        highest = kBits - 1;
    else
        for (int b = kBits - 1; b >= 0 && highest < 0; --b)
            if (max_ > 0 && (max_ & (1 << b)))
                highest = b;
    for (int b = 0; b < kBits; ++b)
        modifiedBits_[b]->setEnabled(!readOnly && b <= highest);
    modifiedDec_->setReadOnly(readOnly);
    modifiedHex_->setReadOnly(readOnly);

    for (int b = 0; b < kBits; ++b)
        initialBits_[b]->setText((initial_ >> b) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    initialDec_->setText(QString::number(initial_));
    initialHex_->setText(QString::asprintf("%X", static_cast<unsigned>(initial_)));
    ShowModified();

    // Set after SetDialogStrings, so this title stands whatever that call did to it.
    setWindowTitle(paramkit::Text("IDD411_Title"));
    prepared_ = true;
}

// Writes all three forms from modified_. It must not be replaced by updating single widgets, since
// a change in one form can alter every digit of the others.
void CDlgHex::ShowModified()
{
    for (int b = 0; b < kBits; ++b)
        modifiedBits_[b]->setText((modified_ >> b) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    modifiedDec_->setText(QString::number(modified_));
    modifiedHex_->setText(QString::asprintf("%X", static_cast<unsigned>(modified_)));
}

// An index outside 0..15 is ignored. Whether the bit's button is enabled plays no part here,
// because typed entries also come through this method and may set bits above those offered.
void CDlgHex::ToggleBit(int bit)
{
    if (bit < 0 || bit >= kBits)
        return;
    modified_ = static_cast<std::uint16_t>(modified_ ^ (1u << bit));
    ShowModified();
}

// The exclusive or picks the bits that differ: going from 5 (0101) to 6 (0110) toggles bits 0 and
// 1. Each toggle changes only its own bit, so the later comparisons in the loop stay valid.
void CDlgHex::TakeEntry(QLineEdit* edit, std::uint16_t v)
{
    // Read before the texts are rewritten, as setText moves the cursor to the end. It is limited
    // afterwards because the new text may be shorter: "007" becomes "7", and caret 3 becomes 1.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    for (int b = 0; b < kBits; ++b)
        if (((modified_ ^ v) >> b) & 1)
            ToggleBit(b);
    // Both edits show the value also when no bit changed (a cleared edit shows 0).
    ShowModified();
    edit->setCursorPosition(std::min<int>(caret, static_cast<int>(edit->text().size())));
}

void CDlgHex::OnDecimalEdited(const QString& text)
{
    // Only the low 16 bits of a longer entry count.
    unsigned v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Masking at each step keeps v from overflowing and gives the same result as masking once
        // at the end: 65537 becomes 1.
        v = (v * 10 + static_cast<unsigned>(c.unicode() - '0')) & 0xFFFFu;
    }
    TakeEntry(modifiedDec_, static_cast<std::uint16_t>(v));
}

void CDlgHex::OnHexEdited(const QString& text)
{
    unsigned v = 0;
    for (QChar c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            break;
        // Each digit shifts the value four bits left, so a fifth digit pushes out the first: 12345
        // becomes 2345.
        v = (v * 16 + static_cast<unsigned>(d)) & 0xFFFFu;
    }
    TakeEntry(modifiedHex_, static_cast<std::uint16_t>(v));
}

// Both limits are inclusive. When the value is refused, the dialog stays open with the working
// copy unchanged.
bool CDlgHex::OnBnClickedOk()
{
    // Needed when OK is called without DoModal after SetData: the limits would not belong to this
    // parameter yet.
    if (!prepared_)
        OnInitDialog();
    const long value = modified_;
    if (min_ <= value && value <= max_) {
        // Uses done rather than accept(), which is overridden to call this method and would
        // recurse.
        done(QDialog::Accepted);
        return true;
    }
    KXMessageBox(paramkit::Text("IDS_CDlgHex_str1"), MsgButtons::Ok, MsgIcon::Default, this);
    return false;
}
