// The channel dialog: a tree of the project's drives and, under each, the signals of its active
// signal table that are not channels yet. Ticking a signal takes a slot of the dialog's own copy
// of the slot table (at most 20 in all, 10 per drive); OK writes the copy back, recounts each
// drive's channels and asks the streamed drives for their oscilloscope configuration. The channel
// list then makes the ticked signals into channels.
//
// User interface thread only.
#pragma once

#include "OsciChannelSet.h"

#include <QDialog>
#include <QTreeWidget>

#include <cstdint>

class CMachine;

// The images of the tree's items.
inline constexpr int OSCI_TREE_IMAGE_NODE = 0;     // the root and the drives
inline constexpr int OSCI_TREE_IMAGE_UNTICKED = 1; // a signal not ticked
inline constexpr int OSCI_TREE_IMAGE_TICKED = 2;   // a ticked signal
inline constexpr int OSCI_TREE_IMAGE_GROUP = 12;   // the header of a bit group

// The limits of the dialog.
inline constexpr int OSCI_SIGNALS_PER_DRIVE = 10;

class CTreeOptionsCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTreeOptionsCtrl(QWidget* parent = nullptr);

    // Takes code and flag of the program-wide slot table.
    void LoadSlots();
    // -1 when all 20 slots are taken, -2 when 10 belong to the drive (1-based number), else 0.
    int CheckSlotLimits(int driveByte) const;
    // Code and flag of the 20 slots into dest.
    void CopySlots(tagChannelSlot* dest) const;
    const tagChannelSlot* Slots() const { return m_slots; }

    // A click on the item: ticks or unticks a signal. False when a limit refused the tick (the
    // click ends there).
    bool OnLButtonDown(QTreeWidgetItem* item);

    static int ItemImage(const QTreeWidgetItem* item);
    static std::int64_t ItemCode(const QTreeWidgetItem* item);
    static void SetItemImage(QTreeWidgetItem* item, int image);
    static void SetItemCode(QTreeWidgetItem* item, std::int64_t code);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    tagChannelSlot m_slots[OSCI_CHANNEL_COUNT];
};

class CDlgAddSingal : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 405;

    explicit CDlgAddSingal(QWidget* parent = nullptr);

    CTreeOptionsCtrl* Tree() const { return m_tree; }
    QTreeWidgetItem* Root() const { return m_root; }
    // The node of the drive at 0-based position a; null when it has none.
    QTreeWidgetItem* DriveNode(int a) const;
    // The item of a signal (its slot code) anywhere in the tree; null when it is not offered.
    QTreeWidgetItem* FindSignal(std::int64_t code) const;

    // OK: writes the slots back unless a running acquisition would take a drive without channels.
    void OnBnClickedOk();

private:
    void OnInitDialog();
    void AddSignalRows(QTreeWidgetItem* node, int a, CMachine* machine);
    void AddBitRows(QTreeWidgetItem* group, int r, int a, CMachine* machine);

    CTreeOptionsCtrl* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
};
