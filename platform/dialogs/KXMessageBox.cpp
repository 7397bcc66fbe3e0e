/*
 * Routes each message to one replaceable service and falls back to a real Qt box when none is
 * installed. KXMessageBox adds the shared caption and passes on to KXMessageBoxWithCaption, which
 * settles the icon, builds the request and calls Ask. The real and the scripted service share
 * EscapeAnswer, so a dismissed box and an exhausted script give the same answer. Caption and
 * service are plain globals without locking, which is why calls belong on the UI thread.
 */
#include "KXMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString g_caption = QStringLiteral("Error");
// Not owned: whoever installs a service keeps it alive and takes it out again.
IMessageBox* g_service = nullptr;

MsgAnswer EscapeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel: return MsgAnswer::Cancel;
    case MsgButtons::YesNo: return MsgAnswer::No;
    case MsgButtons::Ok: break;
    }
    return MsgAnswer::Ok;
}

QMessageBox::Icon QtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Default:
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MsgAnswer CQtMessageBox::Ask(const MsgRequest& request, QWidget* parent)
{
    // Created without buttons so that the ones added below can be kept as pointers and compared
    // with the clicked one; the box owns them.
    QMessageBox box(QtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, parent);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (request.buttons) {
    case MsgButtons::Ok:
        first = box.addButton(QMessageBox::Ok);
        box.setEscapeButton(first);
        break;
    case MsgButtons::OkCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(second);
        break;
    case MsgButtons::YesNo:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        box.setEscapeButton(second);
        break;
    }
    box.setDefaultButton(first);
    box.exec();
    const auto* clicked = box.clickedButton();
    // Only the first button gives the positive answer. The second button, or no clicked button at
    // all, falls through to the escape answer.
    if (clicked == first)
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    return EscapeAnswer(request.buttons);
}

MsgAnswer CScriptedMessageBox::Ask(const MsgRequest& request, QWidget* /*parent*/)
{
    // Recorded before the script is looked at, so unscripted requests appear in Asked() too.
    asked_.push_back(request);
    if (answers_.empty()) {
        ++unscripted_;
        return EscapeAnswer(request.buttons);
    }
    const MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void SetMessageBoxCaption(const QString& caption) { g_caption = caption; }

QString GetMessageBoxCaption() { return g_caption; }

IMessageBox* SetMessageBoxService(IMessageBox* service)
{
    // Handing back the previous service lets installations nest: CMessageBoxScope puts it back
    // when its scope ends.
    IMessageBox* previous = g_service;
    g_service = service;
    return previous;
}

MsgAnswer KXMessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, QWidget* parent)
{
    return KXMessageBoxWithCaption(text, g_caption, buttons, icon, parent);
}

MsgAnswer KXMessageBoxWithCaption(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
                                  QWidget* parent)
{
    // Settled before the request is built, so a service receives the icon that will be shown:
    // Question for Yes/No, Warning for OK and OK/Cancel.
    if (icon == MsgIcon::Default)
        icon = buttons == MsgButtons::YesNo ? MsgIcon::Question : MsgIcon::Warning;
    MsgRequest request{caption, text, buttons, icon};
    if (g_service)
        return g_service->Ask(request, parent);
    CQtMessageBox real;
    return real.Ask(request, parent);
}
