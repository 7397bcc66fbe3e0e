/*
 * Gives list dialogs a shared start and layout. Each show calls OnInitDialog, where StartInit
 * serves as the once-only gate before the list and buttons are made with the helpers; after that
 * gate every resize goes to PlaceControls, so the controls follow the window.
 */
#include "ListDialog.h"

#include "KXLanHandle.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

CListDialog::CListDialog(QWidget* parent, const CKXLanHandle* lan, int dialogId) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", dialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QString CListDialog::Text(const char* key) const { return LanText(lan_, key); }

QPushButton* CListDialog::MakeButton(int id)
{
    auto* button = new QPushButton(this);
    button->setProperty("ctrlId", id);
    return button;
}

bool CListDialog::StartInit(int dialogId)
{
    if (initialised_)
        return false;
    initialised_ = true;
    if (lan_)
        lan_->SetDialogStrings(this, dialogId);
    return true;
}

void CListDialog::MakeList(std::uint32_t style)
{
    RegisterTreeListClass();
    treeList_.Create(style, QRect(), this, kTreeListId);
    treeList_.setProperty("ctrlId", kTreeListId);
}

void CListDialog::StyleList()
{
    treeList_.SetExtendedStyle(kTreeListExStyle);
    treeList_.SetUserDataSize(256);
}

void CListDialog::ColourList()
{
    treeList_.SetColor(TLC_ODDROW, kListColour);
    treeList_.SetColor(TLC_EVENROW, kListColour);
    treeList_.SetBkColor(kListColour);
}

int CListDialog::PlaceListAndButtons(int bottomStrip, int buttonWidth, int buttonHeight)
{
    // In a 400 by 300 client with a strip of 40 and buttons of 80 by 24, right() is 399 and
    // bottom() is 299: the list ends at (398, 259), y is 268, Cancel starts at 311 and OK at 223.
    const QRect client = rect();
    treeList_.setGeometry(QRect(QPoint(1, 1), QPoint(client.right() - 1, client.bottom() - bottomStrip)));
    const int y = client.bottom() - bottomStrip + (bottomStrip - buttonHeight) / 2 + 1;
    cancel_->setGeometry(client.right() - 8 - buttonWidth, y, buttonWidth, buttonHeight);
    ok_->setGeometry(cancel_->x() - 8 - buttonWidth, y, buttonWidth, buttonHeight);
    return y;
}

void CListDialog::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before StartInit the buttons may still be null, so an early resize must place nothing.
    if (initialised_)
        PlaceControls();
}
