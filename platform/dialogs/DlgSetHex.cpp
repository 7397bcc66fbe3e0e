/*
 * Takes one number as text, checks it in two stages and keeps its normalised form as the result.
 * OnOK first has Parse read the text under the current type, then compares the number with the
 * limits; a failure at either stage shows a message and leaves value_ alone. Type, limits and
 * language all shape the limits label, so each of their setters ends in Relabel. DoModal clears
 * the previous result before it runs the dialog or the installed hook.
 */
#include "DlgSetHex.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

CDlgSetHex::ModalHook& SetHexHook()
{
    static CDlgSetHex::ModalHook hook;
    return hook;
}

QString NumberText(double v, bool hex)
{
    // The cast drops any fraction, since hexadecimal text shows whole numbers: 65535.0 becomes
    // "0XFFFF".
    if (hex)
        return QStringLiteral("0X") + QString::number(static_cast<qlonglong>(v), 16).toUpper();
    // At most 12 significant digits are shown, so a limit with more appears rounded in the label
    // while OnOK compares against the exact one.
    return QLocale::c().toString(v, 'g', 12);
}

} // namespace

CDlgSetHex::CDlgSetHex(QWidget* parent) : QDialog(parent)
{
    limits_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    edit_->setProperty("ctrlId", 1001);
    ok_->setProperty("ctrlId", 1);
    cancel_->setProperty("ctrlId", 2);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(limits_);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    Relabel();
}

void CDlgSetHex::SetLanHandlePoint(const CKXLanHandle* lan)
{
    lan_ = lan;
    Relabel();
}

void CDlgSetHex::setType(int type)
{
    // Any kind but hexadecimal, kTypeOptions included, is stored as decimal, so type_ holds one of
    // two values.
    type_ = type == kTypeHex ? kTypeHex : kTypeDecimal;
    Relabel();
}

void CDlgSetHex::setLimit(double max, double min)
{
    max_ = max;
    min_ = min;
    Relabel();
}

QString CDlgSetHex::Text(const char* key) const { return lan_ ? lan_->LoadIniString(QLatin1String(key)) : QString(); }

void CDlgSetHex::Relabel()
{
    setWindowTitle(Text("IDS_CDlgSetHex_str1"));
    ok_->setText(lan_ ? Text("IDS_CDlgSetHex_str2") : QStringLiteral("OK"));
    cancel_->setText(lan_ ? Text("IDS_CDlgSetHex_str3") : QStringLiteral("Cancel"));
    const bool hex = type_ == kTypeHex;
    const QString range = lan_ ? Text("IDS_CDlgSetHex_str4") : QStringLiteral("%1 .. %2");
    // The lower limit fills %1 and the upper %2, the reverse of setLimit's argument order. The
    // default limits read "0 .. 65535" in decimal and "0X0 .. 0XFFFF" in hexadecimal.
    limits_->setText(range.arg(NumberText(min_, hex), NumberText(max_, hex)));
}

bool CDlgSetHex::Parse(const QString& typed, double* value, QString* normalised) const
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return false;
    if (type_ == kTypeHex) {
        QString digits = text;
        // The prefix goes first so that the length check counts digits alone: "0x1f" leaves "1f",
        // gives 31 and comes back as "0X1F". A bare "0x" leaves nothing and is refused.
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        // Eight digits reach at most FFFFFFFF, 4294967295, which a double holds exactly, so the
        // limit comparison loses nothing.
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        bool ok = false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok)
            return false;
        *value = static_cast<double>(v);
        *normalised = QStringLiteral("0X") + QString::number(v, 16).toUpper();
        return true;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // The conversion accepts "nan" and "inf" as numbers. NaN must stop here, because both
    // comparisons in OnOK are false for it and it would pass as within the limits.
    if (!ok || std::isnan(v) || std::isinf(v))
        return false;
    *value = v;
    *normalised = text;
    return true;
}

bool CDlgSetHex::OnOK()
{
    double v = 0;
    QString normalised;
    if (!Parse(edit_->text(), &v, &normalised)) {
        KXMessageBox(Text("IDS_CDlgSetHex_str5"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    // Both limits are themselves allowed values.
    if (v < min_ || v > max_) {
        KXMessageBox(limits_->text(), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    value_ = normalised;
    // Ends the dialog through done, because accept() is overridden to call OnOK and would start
    // the check again.
    done(QDialog::Accepted);
    return true;
}

int CDlgSetHex::DoModal()
{
    // After a cancelled run GetValue gives an empty text rather than the value of an earlier run.
    value_.clear();
    if (SetHexHook())
        return SetHexHook()(*this);
    return exec();
}

void CDlgSetHex::SetModalHook(ModalHook hook) { SetHexHook() = std::move(hook); }
