/*
 * Joins four line edits into one IPv4 entry and converts between their texts and a 32-bit address
 * with the first field in the top byte. Typing goes through OnEdited, which limits the value,
 * moves the focus on and emits FieldChanged; the setters write the texts directly and so stay
 * silent. The event filter makes a typed dot act as a step to the next field.
 */
#include "IPAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
constexpr int kFieldWidth = 38;
}

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Admits up to three digits, so 999 can still be typed; the limit of 255 is applied in
    // OnEdited.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setValidator(validator);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(kFieldWidth);
        field->installEventFilter(this);
        fields_[static_cast<std::size_t>(i)] = field;
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
        if (i > 0)
            row->addWidget(new QLabel(QStringLiteral("."), this));
        row->addWidget(field);
    }
    row->addStretch(1);
    setFocusProxy(fields_[0]);
}

void CIPAddressCtrl::SetAddress(u32 ip)
{
    for (int i = 0; i < 4; ++i)
        fields_[static_cast<std::size_t>(i)]->setText(QString::number((ip >> (24 - 8 * i)) & 0xFF));
}

void CIPAddressCtrl::SetAddress(int a, int b, int c, int d)
{
    // Each part keeps only its low eight bits, so 256 becomes 0. The cast comes before the shift
    // because 192 << 24 does not fit a signed int.
    SetAddress((static_cast<u32>(a & 0xFF) << 24) | (static_cast<u32>(b & 0xFF) << 16) |
               (static_cast<u32>(c & 0xFF) << 8) | static_cast<u32>(d & 0xFF));
}

// Fields 10, blank, 0, 5 give 0x0A000005 and return 3, which tells a blank field from a typed 0.
int CIPAddressCtrl::GetAddress(u32& ip) const
{
    ip = 0;
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        const QString text = fields_[static_cast<std::size_t>(i)]->text();
        if (text.isEmpty())
            continue;
        ++filled;
        ip |= static_cast<u32>(std::min(text.toInt(), 255)) << (24 - 8 * i);
    }
    return filled;
}

u32 CIPAddressCtrl::Address() const
{
    u32 ip = 0;
    GetAddress(ip);
    return ip;
}

bool CIPAddressCtrl::IsBlank() const
{
    u32 ip = 0;
    return GetAddress(ip) == 0;
}

void CIPAddressCtrl::ClearAddress()
{
    for (QLineEdit* f : fields_)
        f->clear();
}

// Rewriting the text here does not call this again, since setText sends no textEdited.
void CIPAddressCtrl::OnEdited(int field)
{
    QLineEdit* f = fields_[static_cast<std::size_t>(field)];
    // A value above 255 is cut to 255, as the address control does.
    if (!f->text().isEmpty() && f->text().toInt() > 255)
        f->setText(QStringLiteral("255"));
    // A value cut to 255 has three digits as well, so it also moves on.
    if (f->text().size() == 3 && field < 3)
        fields_[static_cast<std::size_t>(field + 1)]->setFocus();
    emit FieldChanged(field, f->text().isEmpty() ? -1 : f->text().toInt());
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The last field is left out, having no successor; a dot there goes on to the line edit,
        // whose validator rejects it.
        for (int i = 0; i < 3; ++i) {
            if (watched == fields_[static_cast<std::size_t>(i)] && key->text() == QStringLiteral(".")) {
                fields_[static_cast<std::size_t>(i + 1)]->setFocus();
                fields_[static_cast<std::size_t>(i + 1)]->selectAll();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
