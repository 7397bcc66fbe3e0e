// The file-type chooser with a real window on the offscreen platform: a type clicked and OK, the
// dialog closed without a choice, and the hook tests answer it with.
#include "DlgFileType.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

TEST(DlgFileType, TheTypeClickedIsChosenOnOkAndNothingWithoutIt)
{
    struct Case {
        int click; // 1 the .dat button, 2 the .csv button, 0 none
        bool ok;   // OK, else Cancel
        int chosen;
    };
    const Case cases[] = {{1, true, CDlgFileType::kDat},
                          {2, true, CDlgFileType::kCsv},
                          {2, false, CDlgFileType::kNone},
                          {0, false, CDlgFileType::kNone}};
    for (const Case& c : cases) {
        CDlgFileType dlg;
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_FALSE(dlg.OkButton()->isEnabled()) << "nothing is chosen at first";
            if (c.click) {
                // On the round indicator at the button's left end.
                QRadioButton* b = c.click == 1 ? dlg.DatButton() : dlg.CsvButton();
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            }
            EXPECT_EQ(dlg.OkButton()->isEnabled(), c.click != 0);
            QTest::mouseClick(c.ok ? dlg.OkButton() : dlg.CancelButton(), Qt::LeftButton);
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.GetChosen(), c.chosen) << c.click << " " << c.ok;
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST(DlgFileType, AHookAnswersInPlaceOfTheUser)
{
    CDlgFileType::SetModalHook([](CDlgFileType& d) {
        d.SetChosen(CDlgFileType::kCsv);
        d.accept();
        return d.result();
    });
    CDlgFileType dlg;
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetChosen(), CDlgFileType::kCsv);
    CDlgFileType::SetModalHook(nullptr);
}

} // namespace
