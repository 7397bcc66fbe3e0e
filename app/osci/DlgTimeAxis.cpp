/*
 * Lets the user type the plot's time span and hands back only a value that passed its checks. The
 * constructor builds the controls, fills them through OnInitDialog and only then starts checking
 * each change of the text. OK converts the text and tests its range; a refusal leaves both the
 * dialog and m_fTime as they were. The plot view's command at the end runs the dialog modally and
 * applies the time after an accepted close.
 */
#include "DlgTimeAxis.h"

#include "CrtText.h"
#include "FormviewOsciView.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "ModelTexts.h"
#include "OsciUiHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using osciui::Text;

using osciui::WithId;

// Characters after the first decimal point; 0 without one.
qsizetype DecimalsTyped(const QString& text)
{
    // Counts from the first point on: "1.234" has size 5 and its point at 1, which gives 3, while
    // "5." gives 0.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

} // namespace

CDlgTimeAxis::CDlgTimeAxis(float seconds, QWidget* parent) : QDialog(parent), m_fTime(seconds)
{
    setObjectName(QStringLiteral("DlgTimeAxis"));
    setProperty("ctrlId", kDialogId);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_editTime = WithId(new QLineEdit(this), 307);
    m_labelUnit = WithId(new QLabel(this), 1185);
    row->addWidget(m_editTime, 1);
    row->addWidget(m_labelUnit);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = WithId(new QPushButton(this), 1);
    m_btnOk->setDefault(true);
    m_btnCancel = WithId(new QPushButton(this), 2);
    m_btnCancel->setAutoDefault(false);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    outer->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
    // Connected after the first text is shown: every later change, typed or set, is checked.
    connect(m_editTime, &QLineEdit::textChanged, this, [this] { OnEnChangeTime(); });
}

void CDlgTimeAxis::OnInitDialog()
{
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    setWindowTitle(Text("IDD330_Title"));
    m_labelUnit->setText(Text("IDD330_1185"));
    m_btnOk->setText(Text("IDD330_1"));
    m_btnCancel->setText(Text("IDD330_2"));
    m_editTime->setText(FormatFixed(m_fTime, 2));
    m_editTime->setFocus();
}

void CDlgTimeAxis::OnEnChangeTime()
{
    const QString text = m_editTime->text();
    if (DecimalsTyped(text) <= 2)
        return;
    // Each call takes off one character, so "1.2345" shows this message twice: once here and once
    // in the nested call that setText starts for "1.234", which leaves "1.23".
    KXMessageBox(Text("IDS_CDlgTimeAxis_str3"), MsgButtons::Ok, MsgIcon::Default, this);
    // Setting the shorter text checks it again, so a pasted run of decimals ends at two.
    m_editTime->setText(text.left(text.size() - 1));
    // The length is read from the edit again, because a nested call may have cut the text further
    // than this call's own copy.
    m_editTime->setCursorPosition(static_cast<int>(m_editTime->text().size()));
}

bool CDlgTimeAxis::OnOK()
{
    // Text that is no number reads as 0 (and "nan" is no number either).
    double typed = WToF(m_editTime->text());
    if (std::isnan(typed))
        typed = 0.0;
    // The range is tested on the float that m_fTime will hold, so the value checked is the value
    // returned: 600 passes, 600.5 is refused.
    const float t = static_cast<float>(typed);
    if (t <= 0.0f) {
        KXMessageBox(Text("IDS_CDlgTimeAxis_str1"), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    if (t > static_cast<float>(kMaxSeconds)) {
        KXMessageBox(Text("IDS_CDlgTimeAxis_str2").arg(kMaxSeconds), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    m_fTime = t;
    accept();
    return true;
}

// --- the plot view's time-axis command ----------------------------------------------------------

void CFormviewOsciView::OnTimeAxis()
{
    // The dialog starts from the current time axis, and leaving it with Cancel changes nothing in
    // the view.
    CDlgTimeAxis dlg(m_fTimeAxis, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    ApplyTimeAxis(dlg.GetTime());
}
