// What the tests of the control panel's face share: the test-only drive models (VQ150PRO, a KV110
// of no branch of its own, VQ610RECTIFIER) known to the program, the VQ150PRO pictures in the
// program folder, and the real panel of a project opened through the main frame.
#pragma once

#include <QAbstractScrollArea>

#include "PanelTestSupport.h"
#include "TestModels.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>

namespace facetest {

using namespace paneltest;

// Controls of the face.
constexpr int kValueLabel = 1034, kValueBox = 1035, kRunBox = 1042, kSketch = 1249, kPicture = 1259,
              kProgressBar = 1260;
// The read-out labels and edits, row by row, left pair first.
constexpr int kReadoutLabels[] = {1262, 1263, 1264, 1268, 1269, 1270, 1274, 1275};
constexpr int kReadoutEdits[] = {1265, 1266, 1267, 1271, 1272, 1273, 1276, 1277};
// Status register of item p of the test models (Modbus and UDP alike).
constexpr int StatusRegister(int item) { return 12288 + item; }

// The test models' rows of the model list: model code at 12544, control word 8192, faults from
// P07.00; the command buttons differ.
inline const machinetest::TestProgramFolder& FaceModels()
{
    const QString data = QStringLiteral(KIVORA_FACE_TEST_DATA);
    return machinetest::LoadTestModels(
        {{"'VQ150PRO', '12544', '12544', '8192', '1', '1', '99', '1536', '5', '1792', '1795', '7', '51', '150', "
          "'1536', ''",
          data + QStringLiteral("/EN_VQ150PRO.sql")},
         {"'KV110', '12544', '12544', '8192', '1', '1', '99', '1536', '5', '1792', '1792', '1', '115', '110', "
          "'1536', ''",
          data + QStringLiteral("/EN_KV110.sql")},
         {"'VQ610RECTIFIER', '12544', '12544', '8192', '1', '1', '99', '1536', '5', '1792', '1792', '1', '511', "
          "'611', '1536', ''",
          data + QStringLiteral("/EN_VQ610RECTIFIER.sql")}});
}

// Puts the test models' databases and the VQ150PRO pictures into the program folder of an
// application that has not started yet.
class FaceFiles {
public:
    explicit FaceFiles(const ProgramFolder& folder)
    {
        namespace fs = std::filesystem;
        const fs::path models = FaceModels().Path().toStdString() + "/Database";
        for (const auto& e : fs::directory_iterator(models))
            fs::copy_file(e.path(), folder.Program() / "Database" / e.path().filename(),
                          fs::copy_options::overwrite_existing);
        fs::copy(fs::path(KIVORA_TEST_PROGRAM_DIR) / "Pic", folder.Program() / "Pic", fs::copy_options::recursive);
    }
};

// Timer 1 ticks only when a test calls OnTimer: its interval becomes a day.
inline void TicksByHand(CViewControl* panel)
{
    QTimer* timer = panel->PictureTimer();
    const bool active = timer->isActive();
    timer->setInterval(24 * 3600 * 1000);
    if (active)
        timer->start();
}

// A main window large enough to show the whole panel, so that what the panel paints is painted.
// The panel lives in a scroll area (what the frame shows): the area's viewport must hold it all.
inline void ShowWholePanel(CMainFrame* frame, CViewControl* panel)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(panel->Widget());
    QWidget* shown = area ? area->viewport() : panel;
    const auto needW = [&] { return std::max(900, panel->minimumWidth()); };
    const auto needH = [&] { return std::max(640, panel->minimumHeight()); };
    for (int i = 0; i < 5 && (shown->width() < needW() || shown->height() < needH()); ++i) {
        frame->resize(frame->width() + std::max(0, needW() - shown->width()) + 20,
                      frame->height() + std::max(0, needH() - shown->height()) + 20);
        Settle();
    }
    EXPECT_GE(panel->width(), 900);
    EXPECT_GE(panel->height(), 640);
}

// The main window with the real panel, on a program folder that knows the test models.
class FacePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        frame = app.Frame();
        ASSERT_NE(frame, nullptr);
    }

    bool Open(const std::vector<tagConverterInfo>& drives)
    {
        if (!frame->OpenStartupProject(MakeProject(folder.Root(), drives)))
            return false;
        Settle();
        panel = ThePanel();
        if (!panel)
            return false;
        ShowPanel(frame);
        ShowWholePanel(frame, panel);
        return true;
    }
    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString Text(const char* key) const { return app.Text(key); }
    QRect Geometry(int id) const { return panel->Control(id)->geometry(); }
    QRect Anchor() const { return Geometry(kValueLabel); }
    // A label placed at `at` (at least that wide, wider when its text needs it) with the list of
    // `listAt` right of it: the list starts after the label's text and keeps its right edge.
    void ExpectLabelBeforeList(int label, const QRect& at, int list, const QRect& listAt) const
    {
        const auto* text = qobject_cast<QLabel*>(panel->Control(label));
        ASSERT_NE(text, nullptr) << label;
        const int need = text->fontMetrics().horizontalAdvance(text->text()) + 2;
        EXPECT_EQ(Geometry(label), QRect(at.topLeft(), QSize(std::max(at.width(), need), at.height()))) << label;
        const QRect l = Geometry(label), c = Geometry(list);
        EXPECT_EQ(c.left(), std::max(listAt.left(), l.left() + need)) << list;
        // It keeps its right edge unless its longest entry needs more.
        EXPECT_GE(c.right(), listAt.right()) << list;
        if (c.right() > listAt.right()) {
            const auto* combo = qobject_cast<QComboBox*>(panel->Control(list));
            ASSERT_NE(combo, nullptr) << list;
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            EXPECT_GT(widest, listAt.width() - 40) << list;
        }
        EXPECT_EQ(c.top(), listAt.top()) << list;
        EXPECT_EQ(c.height(), listAt.height()) << list;
    }
    QString EditText(int id) const { return static_cast<QLineEdit*>(panel->Control(id))->text(); }
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(panel->Control(kProgressBar)); }

    ProgramFolder folder;
    FaceFiles files{folder};
    MonitorViewsInstalled installed;
    StartedApp app{folder};
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
};

} // namespace facetest
