/*
 * Edits the oscilloscope's colours, recording folder and option in members and widgets, and passes
 * them on only when Save is pressed. The constructor builds the controls and then fills them from
 * the current settings. The button handlers change the edited values alone, so closing the dialog
 * discards them. Save sets the settings, then writes the project's file, and only if that succeeds
 * recolours the active view and closes.
 */
#include "DlgColorSet.h"

#include "FileDialogFolders.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciColorFile.h"
#include "SoftSettings.h"
#include "OsciUiHelpers.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <type_traits>

namespace {

using osciui::Text;

// The colour button ids in the order of the colours they choose (colour 1 to colour 5).
constexpr int kColourButtons[5] = {1142, 1178, 1237, 1239, 1238};

using osciui::ProjectFolder;

using osciui::WithId;

} // namespace

// OnInitDialog comes last because it writes to the widgets created here.
CDlgColorSet::CDlgColorSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgColorSet"));
    setProperty("ctrlId", kDialogId);
    auto* outer = new QVBoxLayout(this);

    // Every button is bound to its id, which OnBnClickedColor turns into a colour index.
    // Auto-default is switched off so that Enter goes to Save, the default button, and not to a
    // colour button that has the focus.
    auto colourButton = [this](int id, const char* key) {
        auto* button = WithId(new QPushButton(this), id, key);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { OnBnClickedColor(id); });
        return button;
    };

    auto* backgrounds = WithId(new QGroupBox(this), 1242, "CDlgColorSet_106");
    auto* backLayout = new QHBoxLayout(backgrounds);
    backLayout->addWidget(colourButton(1142, "CDlgColorSet_107"));
    backLayout->addWidget(colourButton(1178, "CDlgColorSet_108"));
    outer->addWidget(backgrounds);

    auto* lines = WithId(new QGroupBox(this), 1243, "CDlgColorSet_109");
    auto* lineLayout = new QHBoxLayout(lines);
    lineLayout->addWidget(colourButton(1237, "CDlgColorSet_110"));
    // Second in the row but the fifth colour: kColourButtons lists 1239 before 1238, so this
    // button edits m_crColor[4] and the next one m_crColor[3].
    lineLayout->addWidget(colourButton(1238, "CDlgColorSet_111"));
    lineLayout->addWidget(colourButton(1239, "CDlgColorSet_112"));
    outer->addWidget(lines);

    auto* recording = WithId(new QGroupBox(this), 1246, "CDlgColorSet_113");
    auto* recLayout = new QGridLayout(recording);
    m_checkAutoSave = WithId(new QCheckBox(recording), 1245, "CDlgColorSet_114");
    m_editFolder = WithId(new QLineEdit(recording), 1247, nullptr);
    // The path cannot be typed, only chosen with Browse, which filters what it accepts.
    m_editFolder->setEnabled(false);
    m_btnBrowse = WithId(new QPushButton(recording), 1248, "CDlgColorSet_115");
    m_btnBrowse->setAutoDefault(false);
    recLayout->addWidget(m_checkAutoSave, 0, 0, 1, 2);
    recLayout->addWidget(m_editFolder, 1, 0);
    recLayout->addWidget(m_btnBrowse, 1, 1);
    outer->addWidget(recording);
    // clicked is sent for user action only, not for setChecked. OnInitDialog therefore sets the
    // Browse button's state itself.
    connect(m_checkAutoSave, &QCheckBox::clicked, this, [this] { OnBnClickedAutoSave(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });

    auto* option = WithId(new QGroupBox(this), 1267, "CDlgColorSet_116");
    auto* optionLayout = new QVBoxLayout(option);
    m_checkOsciSet = WithId(new QCheckBox(option), 1268, "CDlgColorSet_117");
    optionLayout->addWidget(m_checkOsciSet);
    outer->addWidget(option);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = WithId(new QPushButton(this), 1240, "CDlgColorSet_104");
    save->setDefault(true);
    auto* close = WithId(new QPushButton(this), 1241, "CDlgColorSet_105");
    close->setAutoDefault(false);
    buttons->addWidget(save);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { OnBnClickedSave(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    OnInitDialog();
}

void CDlgColorSet::OnInitDialog()
{
    setWindowTitle(Text("CDlgColorSet_103"));
    m_bAutoSave = GetOsciAutoSave() ? 1 : 0;
    m_checkAutoSave->setChecked(m_bAutoSave != 0);
    m_strFolder = GetOsciSavePath();
    m_editFolder->setText(m_strFolder);
    m_btnBrowse->setEnabled(m_bAutoSave != 0);
    m_crColor[0] = GetOsciColor1();
    m_crColor[1] = GetOsciColor2();
    m_crColor[2] = GetOsciColor3();
    m_crColor[3] = GetOsciColor4();
    m_crColor[4] = GetOsciColor5();
    m_checkOsciSet->setChecked(GetOsciSetFlag());
}

void CDlgColorSet::DoDataExchange() { m_strFolder = m_editFolder->text(); }

// The position of the id in kColourButtons is the index of the colour, so 1239 edits m_crColor[3].
// An id that is not in the list does nothing.
void CDlgColorSet::OnBnClickedColor(int id)
{
    for (int k = 0; k < 5; ++k) {
        if (kColourButtons[k] != id)
            continue;
        // The chooser starts from the colour the button stands for, as the signal properties'
        // chooser starts from the channel's.
        const QColor chosen = QColorDialog::getColor(OsciQColor(m_crColor[k]), this);
        // A cancelled chooser returns an invalid colour, and the old value stays. An orange of
        // 255, 128, 0 is stored as 0x000080FF, with red in the lowest byte.
        if (chosen.isValid())
            m_crColor[k] = OsciColorRef(chosen);
        return;
    }
}

// Unticking keeps the folder text, so ticking again brings back the same choice.
void CDlgColorSet::OnBnClickedAutoSave()
{
    m_bAutoSave = m_checkAutoSave->isChecked() ? 1 : 0;
    m_btnBrowse->setEnabled(m_bAutoSave != 0);
}

void CDlgColorSet::OnBnClickedBrowse()
{
    // From the folder chosen so far, else beside the project.
    const QString shown = m_editFolder->text();
    // A remembered folder may have been deleted since, so it is used as the start only if it is
    // still a directory.
    const QString start = !shown.isEmpty() && QFileInfo(shown).isDir() ? shown : ProjectFilesFolder();
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, QString(), start);
    // A folder name with a line break would break the colour file's lines: it is not taken.
    if (chosen.isEmpty() || chosen.contains(QLatin1Char('\n')) || chosen.contains(QLatin1Char('\r')))
        return;
    // cleanPath removes doubled separators and resolves dots by text alone: D:/rec//a/../b becomes
    // D:/rec/b.
    m_strFolder = QDir::cleanPath(chosen);
    m_editFolder->setText(m_strFolder);
}

bool CDlgColorSet::OnBnClickedSave()
{
    SetOsciAutoSave(m_bAutoSave != 0);
    // With automatic recording off, the stored path is left alone, so a folder picked before
    // unticking is not saved.
    if (m_bAutoSave) {
        DoDataExchange();
        SetOsciSavePath(m_strFolder);
    }
    SetOsciColor1(m_crColor[0]);
    SetOsciColor2(m_crColor[1]);
    SetOsciColor3(m_crColor[2]);
    SetOsciColor4(m_crColor[3]);
    SetOsciColor5(m_crColor[4]);
    SetOsciSetFlag(m_checkOsciSet->isChecked());
    const QString folder = ProjectFolder();
    // The call receives the folder and the recording flag but no colours, so the settings are put
    // in force before it.
    if (!WriteOsciColorFile(folder, m_bAutoSave != 0)) {
        // The settings are in force until the program ends, but the project does not keep them.
        const QString path = OsciColorFilePath(folder);
        KXMessageBox(Text("IDS_CDlgColorSet_str1").arg(QDir::toNativeSeparators(path)), MsgButtons::Ok,
                     MsgIcon::Warning, this);
        // Leaving before accept() keeps the dialog open with its edits. Save can be pressed again,
        // and the setters then simply repeat.
        return false;
    }
    if (CFormviewOsciView* view = GetActiveOsciView())
        view->ApplyColours();
    accept();
    return true;
}

// --- the view's colour members ---------------------------------------------------------------

void CFormviewOsciView::OnColorSet()
{
    CDlgColorSet dlg(this);
    dlg.exec();
}
