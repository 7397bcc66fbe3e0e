// The face of the control panel on offline drives (a serial port that does not exist): where the
// layout puts the controls by model and ticks, the model's labels, the language's widths, the
// VQ150PRO read-outs, progress and pictures (timer 1 ticked by hand), and the uMPX switch states
// with the sketch of its main circuit.
#include "FaceTestSupport.h"

#include "DiagramSketch.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <mutex>

using namespace facetest;

namespace {

enum Row { kFan = 0, kPump, kCompressor, kPress, kMixer, kRectifier };

// A VQ7400, a KV300, a uMPX, a VQ150PRO (run buttons 0, 1, 4, 5), a KV110 (0, 1, 4, 5, 6) and a
// VQ610RECTIFIER (0 to 8).
std::vector<tagConverterInfo> SixOfflineDrives()
{
    return {OfflineDrive("VQ7400", "2.00", "fan", 1),      OfflineDrive("KV300", "1.00", "pump", 2),
            OfflineDrive("uMPX", "1.00", "compressor", 3), OfflineDrive("VQ150PRO", "1.00", "press", 4),
            OfflineDrive("KV110", "1.00", "mixer", 5),     OfflineDrive("VQ610RECTIFIER", "1.00", "rectifier", 6)};
}

class OfflineFace : public FacePanel {
protected:
    void SetUp() override
    {
        FacePanel::SetUp();
        ASSERT_TRUE(Open(SixOfflineDrives()));
        for (int i = 0; i < 6; ++i)
            ASSERT_NE(Drive(i), nullptr) << i;
        ASSERT_EQ(Drive(kPress)->GetModelName(), QStringLiteral("VQ150PRO"));
    }

    // The cell a grid button lies in, or -1.
    int CellOf(int id, int top, int columns) const
    {
        const QRect r = Geometry(id);
        const QRect a = Anchor();
        const int dx = r.left() - (a.left() - 3), dy = r.top() - top;
        if (dx < 0 || dx % 130 != 0 || dx / 130 >= columns || dy < 0 || dy % 40 != 0)
            return -1;
        return dy / 40 * columns + dx / 130;
    }
    std::vector<int> ShownRunCells(int columns) const
    {
        std::vector<int> cells;
        for (int k = 0; k < 9; ++k)
            if (panel->Button(CViewControl::kSlotIds[k])->isVisible())
                cells.push_back(CellOf(CViewControl::kSlotIds[k], Anchor().top() + 248, columns));
        return cells;
    }
    // The panel drive a VQ150PRO with these values of its own: segment lengths of group 10,
    // progress position and run state.
    void SetProgress(CMachine* m, std::initializer_list<std::pair<int, u16>> segments, u16 pos, u16 runState)
    {
        for (int index = 0; index < 34; ++index)
            m->SetValue(10, index, 0);
        for (const auto& [index, value] : segments)
            m->SetValue(10, index, value);
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        m->proStatusWord = pos;
        m->status[26] = pos;
        m->status[0] = runState;
    }
    void SetMpxWords(u16 pair, u16 firstLock, u16 secondLock, u16 qf, u16 km1, u16 km2)
    {
        CMachine* m = Drive(kCompressor);
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        // Copies of status items 1, 8, 9, 6, 7, 5, 3, register 0x301A and item 2.
        m->umpxWords[3] = pair;
        m->umpxWords[4] = firstLock;
        m->umpxWords[5] = km2;
        m->umpxWords[6] = km1;
        m->umpxWords[7] = secondLock;
        m->umpxWords[8] = qf;
    }
    std::vector<bool> PairButtonsEnabled() const
    {
        std::vector<bool> out;
        for (int id : {1043, 1045, 1044, 1046})
            out.push_back(panel->Button(id)->isEnabled());
        return out;
    }
};

TEST_F(OfflineFace, RunButtonsTakeTheirGridCellsAndTheRunBoxTheirRows)
{
    const struct {
        std::vector<int> rows; // ticked in this order; the first is the panel drive
        int columns;
        std::vector<int> cells;
        int boxWidth, boxHeight;
        const char* why;
    } cases[] = {
        {{kMixer}, 4, {0, 1, 2, 3, 4}, 536, 100, "another model with slots 0, 1, 4, 5, 6: cells 0 to 4"},
        {{kPump}, 4, {0, 1, 2, 3, 4, 5, 6}, 536, 100, "a KV300: seven buttons in two rows"},
        {{kFan, kPress}, 4, {2, 3, 4, 5}, 536, 100, "a VQ7400 with four run buttons: cells 2 to 5"},
        // Its control-channel list lies in cells 0 and 1, and in a third cell where its longest
        // entry needs it (as in English): the buttons follow it, still in three rows.
        {{kFan}, 4, {}, 536, 140, "a VQ7400 alone: its seven run buttons after its channel list"},
        {{kCompressor, kPump}, 4, {2, 3, 4, 5, 6, 7}, 536, 100, "a uMPX among two: from cell 2"},
        {{kPress}, 2, {0, 1, 2, 3}, 300, 100, "a VQ150PRO alone: two columns"},
        {{kRectifier}, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 536, 140, "all nine run buttons"},
    };
    for (const auto& c : cases) {
        TickOnly(panel, {c.rows.front()});
        for (std::size_t i = 1; i < c.rows.size(); ++i)
            ClickTick(panel, c.rows[i]);
        const QRect a = Anchor();
        const std::vector<int> shown = ShownRunCells(c.columns);
        if (c.cells.empty()) {
            ASSERT_EQ(shown.size(), 7u) << c.why;
            EXPECT_GE(shown.front(), 2) << c.why;
            for (std::size_t i = 1; i < shown.size(); ++i)
                EXPECT_EQ(shown[i], shown[i - 1] + 1) << c.why;
            for (int k = 0; k < 9; ++k)
                EXPECT_FALSE(Geometry(CViewControl::kSlotIds[k]).intersects(Geometry(1089)))
                    << c.why << ": slot " << k << " lies under the list";
        } else {
            EXPECT_EQ(shown, c.cells) << c.why;
        }
        EXPECT_EQ(Geometry(kRunBox), QRect(a.left() - 10, a.top() + 228, c.boxWidth, c.boxHeight)) << c.why;
        for (int k = 0; k < 9; ++k) {
            if (panel->Button(CViewControl::kSlotIds[k])->isVisible()) {
                EXPECT_EQ(Geometry(CViewControl::kSlotIds[k]).size(), QSize(100, 30)) << c.why << " slot " << k;
            }
        }
    }
}

TEST_F(OfflineFace, AUMPXTickedAloneHasItsRunButtonsInTheValueBoxAndTheReferencesBelow)
{
    TickOnly(panel, {kCompressor});
    const QRect a = Anchor(), first = panel->ValueBoxRect();
    const QRect b = Geometry(kValueBox);
    EXPECT_EQ(b, QRect(first.topLeft(), QSize(first.left() + 70, first.height())));
    // Slots 0 to 5 in the order they are placed: two pairs, then the stops three to a row, 95
    // pixels apart and so no wider than 90, lest one lie over the next.
    const QPoint want[] = {{b.left() + 30, b.top() + 53},   {b.left() + 160, b.top() + 53},
                           {b.left() + 30, b.top() + 103},  {b.left() + 160, b.top() + 103},
                           {b.left() + 100, b.top() + 153}, {b.left() + 195, b.top() + 153}};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Geometry(CViewControl::kSlotIds[k]), QRect(want[k], QSize(k < 4 ? 100 : 90, 30))) << "slot " << k;
    EXPECT_FALSE(Geometry(CViewControl::kSlotIds[4]).intersects(Geometry(CViewControl::kSlotIds[5])));
    // The channel label holds its whole text; its list starts right of it and keeps its right edge.
    ExpectLabelBeforeList(1219, QRect(b.left() + 10, b.top() + 25, 100, 30), 1089,
                          QRect(b.left() + 120, b.top() + 20, 150, 30));
    EXPECT_EQ(Geometry(kSketch), QRect(b.left() + first.left() + 95, b.top(), first.left() + 100, first.height()));
    EXPECT_EQ(Geometry(kRunBox), QRect(a.left() - 10, a.top() + 228, first.left() + 70, 2 * 40 + 50));
    const struct {
        int label, edit, button;
    } references[] = {{1250, 1252, 1251}, {1253, 1254, 1255}, {1256, 1257, 1258}};
    int y = a.top() + 243;
    for (const auto& r : references) {
        EXPECT_EQ(Geometry(r.label), QRect(a.left() - 5, y, 120, 30)) << r.label;
        EXPECT_EQ(Geometry(r.edit), QRect(a.left() + 125, y - 3, 60, 26)) << r.edit;
        EXPECT_EQ(Geometry(r.button), QRect(a.left() + 195, y - 5, 60, 30)) << r.button;
        EXPECT_TRUE(panel->Control(r.button)->isVisible());
        y += 40;
    }
}

TEST_F(OfflineFace, AVQ7400TickedAloneHasItsChannelInTheRunGridAndItsBypassStepsInTheValueBox)
{
    TickOnly(panel, {kFan});
    const QRect a = Anchor();
    ExpectLabelBeforeList(1219, QRect(a.left() + 10, a.top() + 255, 100, 30), 1089,
                          QRect(a.left() + 100, a.top() + 250, 150, 30));
    ExpectLabelBeforeList(1220, QRect(a.left() + 10, a.top() + 85, 100, 30), 1092,
                          QRect(a.left() + 100, a.top() + 80, 150, 30));
    // The VQ7400 shows bypass slots 9 to 15: cells 2 to 8 of their grid.
    int n = 2;
    for (int k = CViewControl::kFirstBypassSlot; k < CViewControl::kSlotCount; ++k, ++n) {
        ASSERT_TRUE(panel->Button(CViewControl::kSlotIds[k])->isVisible()) << k;
        EXPECT_EQ(CellOf(CViewControl::kSlotIds[k], a.top() + 78, 4), n) << "slot " << k;
    }
    EXPECT_EQ(Geometry(kValueBox), panel->ValueBoxRect());
}

TEST_F(OfflineFace, AVQ150PROTickedAloneShowsItsReadoutsPictureAndBarInsteadOfTheCommunicationParameter)
{
    TickOnly(panel, {kPress});
    EXPECT_EQ(Shown(panel, {kValueLabel, kValueBox, 1037, 1038, 1039, 1040, 1175, kSketch, kPicture, kProgressBar}),
              (std::vector<int>{kValueBox, kSketch, kPicture, kProgressBar}));
    const QRect a = Anchor(), first = panel->ValueBoxRect(), b = Geometry(kValueBox);
    EXPECT_EQ(b, QRect(first.topLeft(), QSize(307, first.height())));
    EXPECT_EQ(Geometry(kSketch), QRect(b.left() + 310, b.top(), first.left() + 100, first.height()));
    const char* keys[] = {"IDS_CViewControl_str38", "IDS_CViewControl_str39", "IDS_CViewControl_str40",
                          "IDS_CViewControl_str41", "IDS_CViewControl_str42", "IDS_CViewControl_str43",
                          "IDS_CViewControl_str44", "IDS_CViewControl_str45"};
    for (int k = 0; k < 8; ++k) {
        const QPoint at(a.left() + (k % 2) * 150, a.top() + 35 + 40 * (k / 2));
        EXPECT_TRUE(panel->Control(kReadoutLabels[k])->isVisible()) << kReadoutLabels[k];
        EXPECT_EQ(Geometry(kReadoutLabels[k]), QRect(at, QSize(80, 40))) << kReadoutLabels[k];
        EXPECT_EQ(Geometry(kReadoutEdits[k]), QRect(at + QPoint(85, -2), QSize(60, 25))) << kReadoutEdits[k];
        EXPECT_EQ(LabelOf(panel, kReadoutLabels[k]), Text(keys[k]));
        EXPECT_FALSE(Text(keys[k]).isEmpty()) << keys[k];
    }
    // Another model hides them again, and the value box returns to its first size; so do the
    // other models' own widths.
    const struct {
        int row;
        int width;
    } switches[] = {{kPump, first.width()}, {kPress, 307}, {kCompressor, first.left() + 70}, {kFan, first.width()}};
    for (const auto& s : switches) {
        TickOnly(panel, {s.row});
        EXPECT_EQ(Geometry(kValueBox), QRect(first.topLeft(), QSize(s.width, first.height()))) << s.row;
        EXPECT_EQ(panel->Control(kReadoutEdits[0])->isVisible(), s.row == kPress) << s.row;
    }
    EXPECT_EQ(panel->ValueBoxRect(), first) << "taken once, at the first layout";
}

TEST_F(OfflineFace, TheDriveListFollowsAResize)
{
    for (const QSize size : {QSize(1000, 700), QSize(900, 420)}) {
        // The frame shows the scroll area the panel lives in; the panel takes the area's height,
        // but never less than its controls reach (the panel then scrolls).
        panel->Widget()->resize(size);
        Settle();
        auto* area = qobject_cast<QAbstractScrollArea*>(panel->Widget());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(panel->height(), std::max(area->viewport()->height(), panel->minimumHeight())) << size.height();
        EXPECT_EQ(panel->DriveList()->geometry(), QRect(Anchor().left() - 230, 0, 200, panel->height()));
    }
}

TEST_F(OfflineFace, AFrameTooLowForTheRunCommandsShowsThemAboveTheValueBoxUntilItGrows)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(panel->Widget());
    ASSERT_NE(area, nullptr);
    const auto runButtonsInSight = [&] {
        for (int k = 0; k < 9; ++k) {
            const QPushButton* b = panel->Button(CViewControl::kSlotIds[k]);
            if (b->isVisible() &&
                !area->viewport()->rect().contains(QRect(b->mapTo(area->viewport(), QPoint(0, 0)), b->size())))
                return false;
        }
        return true;
    };
    for (int row : {kFan, kPump}) {
        TickOnly(panel, {row});
        const QRect a = Anchor(), value = Geometry(kValueBox), run = Geometry(kRunBox);
        // As high as a 1366 x 768 screen leaves the panel: the run commands take the value box's
        // place, the value box follows them, each as it was inside.
        area->resize(1000, 450);
        Settle();
        EXPECT_TRUE(panel->RunCommandsFirst()) << row;
        EXPECT_TRUE(runButtonsInSight()) << row;
        EXPECT_EQ(Geometry(1041).top(), a.top()) << row;
        EXPECT_EQ(Geometry(kRunBox), run.translated(0, -210)) << row;
        EXPECT_EQ(Geometry(kValueLabel), a.translated(0, run.bottom() + 1 - (a.top() + 210) + 10)) << row;
        EXPECT_EQ(Geometry(kValueBox), value.translated(0, Geometry(kValueLabel).top() - a.top())) << row;
        // Laid out again while low (another tick), and then grown: the places the layout gives.
        TickOnly(panel, {row});
        EXPECT_TRUE(panel->RunCommandsFirst()) << row;
        area->resize(1000, 700);
        Settle();
        EXPECT_FALSE(panel->RunCommandsFirst()) << row;
        EXPECT_EQ(Anchor(), a) << row;
        EXPECT_EQ(Geometry(kValueBox), value) << row;
        EXPECT_EQ(Geometry(kRunBox), run) << row;
    }
    // A uMPX ticked alone has its run buttons in the value box, at the top already.
    TickOnly(panel, {kCompressor});
    area->resize(1000, 450);
    Settle();
    EXPECT_FALSE(panel->RunCommandsFirst());
    EXPECT_TRUE(runButtonsInSight());
}

TEST_F(OfflineFace, LabelButtonsGivesEachModelItsTexts)
{
    // Per model, the texts of the labels and run buttons (an empty key: the text stays as it was).
    const int ids[] = {1034, 1041, 1217, 1182, 1043, 1045, 1044, 1046, 1050, 1047, 1048, 1014};
    const struct {
        int row;
        const char* keys[12];
    } cases[] = {
        {kFan,
         {"IDS_CViewControl_str13", "IDS_CViewControl_str12", "IDD326_1217", "IDD326_1182", "IDD326_1043",
          "IDD326_1045", "IDD326_1044", "IDD326_1046", "IDD326_1050", "IDD326_1047", "IDD326_1048", ""}},
        {kCompressor,
         {"IDS_CViewControl_str23", "IDS_CViewControl_str25", "IDS_CViewControl_str22", "IDS_CViewControl_str26",
          "IDS_CViewControl_str27", "IDS_CViewControl_str28", "IDS_CViewControl_str29", "IDS_CViewControl_str30",
          "IDS_CViewControl_str31", "IDS_CViewControl_str32", "IDS_CViewControl_str33", ""}},
        {kRectifier,
         {"IDD326_1034", "IDD326_1041", "", "", "IDD326_1043", "IDS_VQ610RECTIFIER_CONTROL_str1", "IDD326_1044",
          "IDD326_1046", "IDD326_1050", "IDD326_1047", "IDS_VQ610RECTIFIER_CONTROL_str2",
          "IDS_VQ610RECTIFIER_CONTROL_str3"}},
        {kPump,
         {"IDD326_1034", "IDD326_1041", "", "", "IDD326_1043", "IDD326_1045", "IDD326_1044", "IDD326_1046",
          "IDD326_1050", "IDD326_1047", "IDD326_1048", "IDD326_1014"}},
    };
    auto textOf = [this](int id) {
        if (QPushButton* b = panel->Button(id))
            return b->text();
        return LabelOf(panel, id);
    };
    const QString marker = QStringLiteral("untouched");
    for (const auto& c : cases) {
        TickOnly(panel, {c.row});
        for (int i = 0; i < 12; ++i) {
            if (*c.keys[i])
                continue;
            if (QPushButton* b = panel->Button(ids[i]))
                b->setText(marker);
            else
                panel->SetLabelText(ids[i], marker);
        }
        panel->LabelButtons();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(textOf(ids[i]), *c.keys[i] ? Text(c.keys[i]) : marker) << c.row << " " << ids[i];
    }
}

// The VQ150PRO pictures by progress and run state, timer 1 ticked by hand.
TEST_F(OfflineFace, TheVQ150PROPictureFollowsTheQuarterOfItsProgressAndItsRunState)
{
    ASSERT_EQ(panel->PictureTimer()->interval(), 50);
    EXPECT_FALSE(panel->PictureTimerActive());
    CMachine* press = Drive(kPress);
    SetProgress(press, {{3, 120}, {33, 80}}, 100, 1);
    panel->SetMachine(press);
    EXPECT_TRUE(panel->PictureTimerActive()) << "a VQ150PRO panel drive starts timer 1";
    TicksByHand(panel);
    // Total 200, position 100, running: quarter 2, frames 1, 2, 3 and round again.
    for (int key : {21, 22, 23, 21}) {
        panel->OnTimer(1);
        EXPECT_EQ(panel->ShownPicture(), panel->RunPicture(key)) << key;
    }
    EXPECT_EQ(panel->ProgressTotal(), 200);
    EXPECT_EQ(Bar()->maximum(), 200);
    EXPECT_EQ(Bar()->value(), 100);
    // The picture is the file stretched over the control.
    auto* label = panel->Label(kPicture);
    const QImage drawn = label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage file = QImage(panel->RunPicture(21))
                            .scaled(label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(drawn, file);

    const struct {
        u16 pos, runState;
        int picture; // a run picture's key (quarter x 10 + frame), a stop picture's quarter, 0 the finish
    } cases[] = {
        {50, 2, 12}, // a bound belongs to the lower quarter
        {51, 3, 2},  // stopped: the stop picture of the quarter
        {150, 1, 31}, {151, 1, 42}, {200, 4, 4}, {0, 1, 0}, {400, 1, 42},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::recursive_mutex> guard(press->Lock());
            press->proStatusWord = c.pos;
            press->status[0] = c.runState;
        }
        panel->OnTimer(1);
        const QString want = c.picture == 0   ? panel->FinishPicture()
                             : c.picture < 10 ? panel->StopPicture(c.picture)
                                              : panel->RunPicture(c.picture);
        EXPECT_EQ(panel->ShownPicture(), want) << c.pos << " " << c.runState;
        EXPECT_EQ(panel->ProgressPos(), c.pos);
    }
    EXPECT_EQ(Bar()->value(), 200) << "a position beyond the total fills the bar";
    EXPECT_TRUE(panel->PictureTimerActive());
}

TEST_F(OfflineFace, ATotalOfZeroShowsTheFinishPicture)
{
    CMachine* press = Drive(kPress);
    SetProgress(press, {}, 0, 1);
    panel->SetMachine(press);
    TicksByHand(panel);
    panel->OnTimer(1);
    EXPECT_EQ(panel->ShownPicture(), panel->FinishPicture());
    EXPECT_EQ(panel->ProgressTotal(), 0);
    EXPECT_TRUE(panel->PictureTimerActive());
    // A total that arrives later takes over at the next tick.
    SetProgress(press, {{5, 40}}, 30, 1);
    panel->OnTimer(1);
    EXPECT_EQ(panel->ProgressTotal(), 40);
    EXPECT_EQ(panel->ShownPicture(), panel->RunPicture(32));
}

// The tick after the panel drive became another model, or none, reads nothing from it: it stops
// timer 1 and leaves a stop picture.
TEST_F(OfflineFace, TheFirstTickWithoutAVQ150PROPanelDriveStopsTheTimerOnAStopPicture)
{
    const struct {
        int ticks;     // ticks while the VQ150PRO is the panel drive
        int next;      // the next panel drive: a row, or -1 for none
        int stopFrame; // the stop picture left
    } cases[] = {{1, kPump, 2}, {3, kCompressor, 4}, {2, -1, 3}};
    CMachine* press = Drive(kPress);
    SetProgress(press, {{3, 200}}, 100, 1);
    for (const auto& c : cases) {
        panel->SetMachine(Drive(kMixer));
        panel->OnTimer(1); // stops whatever ran
        panel->SetMachine(press);
        TicksByHand(panel);
        ASSERT_TRUE(panel->PictureTimerActive());
        // Frames go on from where the last run left them: tick to the end of a cycle first.
        while (panel->AnimationFrame() != 4)
            panel->OnTimer(1);
        for (int i = 0; i < c.ticks; ++i)
            panel->OnTimer(1);
        panel->SetMachine(c.next >= 0 ? Drive(c.next) : nullptr);
        EXPECT_TRUE(panel->PictureTimerActive()) << "the timer runs until its next tick";
        panel->OnTimer(1);
        EXPECT_FALSE(panel->PictureTimerActive()) << c.next;
        EXPECT_EQ(panel->ShownPicture(), panel->StopPicture(c.stopFrame)) << c.next;
    }
}

TEST_F(OfflineFace, AMissingOrUnreadablePictureDrawsNothingAndTheLastPictureStays)
{
    const QString missing = panel->RunPicture(31), damaged = panel->RunPicture(32);
    ASSERT_TRUE(QFile::remove(missing));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("BM not a picture");
    }
    CMachine* press = Drive(kPress);
    SetProgress(press, {{3, 100}}, 10, 1);
    panel->SetMachine(press);
    TicksByHand(panel);
    while (panel->AnimationFrame() != 4)
        panel->OnTimer(1);
    panel->OnTimer(1); // quarter 1, frame 1
    ASSERT_EQ(panel->ShownPicture(), panel->RunPicture(11));
    const qint64 before = panel->Label(kPicture)->pixmap().cacheKey();
    {
        std::lock_guard<std::recursive_mutex> guard(press->Lock());
        press->proStatusWord = 60; // quarter 3
    }
    panel->OnTimer(1); // frame 2: damaged
    EXPECT_EQ(panel->ShownPicture(), panel->RunPicture(11));
    EXPECT_EQ(panel->Label(kPicture)->pixmap().cacheKey(), before);
    panel->OnTimer(1); // frame 3
    EXPECT_EQ(panel->ShownPicture(), panel->RunPicture(33));
    EXPECT_NE(panel->Label(kPicture)->pixmap().cacheKey(), before);
    panel->OnTimer(1); // frame 1: missing
    EXPECT_EQ(panel->ShownPicture(), panel->RunPicture(33));
    ASSERT_FALSE(QFile::exists(missing));
}

TEST_F(OfflineFace, TheReadoutsShowTheStatusItemsByTheirScaleAndTheAngleWithOneDecimal)
{
    CMachine* press = Drive(kPress);
    TickOnly(panel, {kPress});
    {
        std::lock_guard<std::recursive_mutex> guard(press->Lock());
        press->status[39] = 7;
        press->status[40] = 65535;
        press->status[1] = 1234;   // scale 100
        press->status[2] = 0xFFF1; // scale -10: a signed value
        press->status[6] = 3;
        press->status[28] = 42;
        press->status[26] = 100; // scale 1
        press->degreeValue = 2123.46;
    }
    panel->UpdateReadouts();
    panel->ShowAngle();
    const std::pair<int, const char*> want[] = {{1265, "2123.5 °"}, {1266, "7"}, {1267, "65535"}, {1271, "12.34"},
                                                {1272, "-1.5"},     {1273, "3"}, {1276, "42"},    {1277, "100"}};
    for (const auto& [id, text] : want)
        EXPECT_EQ(EditText(id), QString::fromUtf8(text)) << id;
}

// The uMPX run buttons and the sketch's switch states by the words of the panel drive.
TEST_F(OfflineFace, TheUMPXWordsEnableThePairButtonsAndSetTheSwitchStates)
{
    TickOnly(panel, {kCompressor});
    const struct {
        u16 pair, firstLock, secondLock, qf, km1, km2;
        std::vector<bool> enabled; // 1043, 1045, 1044, 1046
        std::array<int, 3> states; // QF, KM1, KM2
    } cases[] = {
        {0, 0, 0, 0, 0, 0, {true, true, false, false}, {2, 2, 2}},
        {0, 1, 0, 1, 1, 0, {false, false, false, false}, {1, 1, 2}},
        {0, 1, 0, 0, 0, 1, {false, true, false, false}, {2, 2, 1}},
        {1, 0, 0, 1, 0, 1, {false, false, true, true}, {1, 2, 0}},
        {1, 0, 1, 0, 1, 0, {false, false, false, false}, {2, 1, 0}},
        {2, 1, 1, 1, 1, 1, {false, false, false, true}, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SetMpxWords(c.pair, c.firstLock, c.secondLock, c.qf, c.km1, c.km2);
        panel->UpdateSwitchStates();
        EXPECT_EQ(PairButtonsEnabled(), c.enabled) << c.pair << c.firstLock << c.secondLock << c.qf << c.km1 << c.km2;
        EXPECT_EQ(panel->SwitchStates(), c.states) << c.pair << c.firstLock << c.secondLock << c.qf << c.km1 << c.km2;
    }
    // Another model's buttons are its own again, and a uMPX's switch message leaves them alone.
    SetMpxWords(0, 1, 0, 0, 0, 0);
    panel->UpdateSwitchStates();
    TickOnly(panel, {kPump});
    EXPECT_EQ(PairButtonsEnabled(), std::vector<bool>(4, true));
    panel->UpdateSwitchStates();
    EXPECT_EQ(PairButtonsEnabled(), std::vector<bool>(4, true));
}

TEST_F(OfflineFace, TheSketchIsDrawnInStates2UntilTheFirstUpdateAndRepaintedOnceAChange)
{
    // Words the drive already has do not reach the sketch before the first update.
    SetMpxWords(0, 0, 0, 1, 1, 1);
    TickOnly(panel, {kCompressor});
    Settle();
    panel->repaint();
    ASSERT_GT(panel->SketchDraws(), 0);
    EXPECT_EQ(panel->DrawnSwitchStates(), (std::array<int, 3>{2, 2, 2}));

    const struct {
        u16 pair, firstLock, qf, km1, km2;
        int draws; // sketch paints the update causes
        std::array<int, 3> drawn;
    } steps[] = {
        {0, 0, 1, 1, 1, 1, {1, 1, 1}}, // the words differ from those last drawn (all 0)
        {0, 0, 1, 1, 1, 0, {1, 1, 1}}, // the same words again
        {0, 1, 1, 1, 1, 0, {1, 1, 1}}, // a lock word is not drawn
        {0, 1, 0, 1, 1, 1, {2, 1, 1}}, {1, 1, 0, 1, 1, 1, {2, 1, 0}},
    };
    for (const auto& s : steps) {
        SetMpxWords(s.pair, s.firstLock, 0, s.qf, s.km1, s.km2);
        const int before = panel->SketchDraws();
        panel->UpdateSwitchStates();
        Settle();
        EXPECT_EQ(panel->SketchDraws() - before, s.draws) << s.pair << s.firstLock << s.qf << s.km1 << s.km2;
        EXPECT_EQ(panel->DrawnSwitchStates(), s.drawn) << s.pair << s.firstLock << s.qf << s.km1 << s.km2;
    }
}

// The three looks of a switch differ where the sketch draws it, for each of the three switches.
TEST(DiagramSketch, EachSwitchHasThreeDistinctLooks)
{
    const QRect area(0, 0, 330, 190);
    auto pixelAt = [&](int which, int state) {
        CDiagramSketch sketch;
        sketch.SetQFSwitch(which == 0 ? state : 1);
        sketch.SetKM1Switch(which == 1 ? state : 1);
        sketch.SetKM2Switch(which == 2 ? state : 1);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        sketch.DrawDiagram(painter, area);
        painter.end();
        return image.pixel(CDiagramSketch::SwitchRect(area, which).topLeft() + QPoint(3, 3));
    };
    for (int which = 0; which < 3; ++which) {
        const QRgb unused = pixelAt(which, 0), closed = pixelAt(which, 1), open = pixelAt(which, 2);
        EXPECT_NE(unused, closed) << which;
        EXPECT_NE(closed, open) << which;
        EXPECT_NE(unused, open) << which;
        EXPECT_EQ(closed, pixelAt((which + 1) % 3, 1)) << "one look for one state";
    }
}

// The widths follow the language: "CN" takes narrower buttons and combos.
TEST(FaceLanguage, ButtonAndComboWidthsFollowTheLanguageCode)
{
    const struct {
        const char* code;
        int button, combo;
    } cases[] = {{"EN", 100, 150}, {"CN", 80, 120}};
    for (const auto& c : cases) {
        ProgramFolder folder;
        folder.SetSetting("Language", c.code);
        MonitorViewsInstalled installed;
        StartedApp app(folder);
        ASSERT_TRUE(app.Start()) << c.code;
        ASSERT_TRUE(app.Frame()->OpenStartupProject(MakeProject(folder.Root(), ThreeOfflineDrives())));
        Settle();
        CViewControl* panel = ThePanel();
        ASSERT_NE(panel, nullptr);
        TickOnly(panel, {0}); // the VQ7400
        // The label is the button width or, when its text needs more, that; the list ends where
        // a list of the language's width placed at the button width ends, or further right when
        // its longest entry needs it.
        const auto* label = qobject_cast<QLabel*>(panel->Control(1219));
        EXPECT_EQ(label->width(), std::max(c.button, label->fontMetrics().horizontalAdvance(label->text()) + 2))
            << c.code;
        EXPECT_EQ(panel->Button(1045)->width(), c.button) << c.code;
        EXPECT_GE(panel->Control(1089)->geometry().right(), panel->Control(1034)->x() + c.button + c.combo - 1)
            << c.code;
        EXPECT_GE(panel->Control(1092)->geometry().right(), panel->Control(1034)->x() + c.button + c.combo - 1)
            << c.code;
    }
}

} // namespace

KIVORA_QT_TEST_MAIN()
