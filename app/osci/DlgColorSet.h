// The oscilloscope's colour dialog: the five display colours, automatic recording with its folder
// and the program's oscilloscope option. Nothing changes before Save; Save puts the values in
// force, writes the project's colour file and repaints the oscilloscope view with the colours.
#pragma once

#include "OsciChannelSet.h"

#include <QColor>
#include <QDialog>
#include <QString>

// COLORREF (0x00BBGGRR) to QColor and back.
inline QColor OsciQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF OsciColorRef(const QColor& c)
{
    return static_cast<COLORREF>(c.red()) | static_cast<COLORREF>(c.green()) << 8 |
           static_cast<COLORREF>(c.blue()) << 16;
}

class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgColorSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 443;

    explicit CDlgColorSet(QWidget* parent = nullptr);

    // The colour buttons by their ids: 1142 colour 1, 1178 colour 2, 1237 colour 3, 1239 colour 4,
    // 1238 colour 5. Opens the colour chooser at the button's colour as edited so far; its colour
    // becomes the button's member.
    void OnBnClickedColor(int id);
    void OnBnClickedAutoSave();
    void OnBnClickedBrowse();
    // Save: false when the colour file could not be written (the dialog then stays open).
    bool OnBnClickedSave();

    // The values as edited.
    COLORREF m_crColor[5] = {};
    int m_bAutoSave = 0;
    QString m_strFolder;

private:
    void OnInitDialog();
    void DoDataExchange();

    QCheckBox* m_checkAutoSave = nullptr; // 1245
    QLineEdit* m_editFolder = nullptr;    // 1247
    QPushButton* m_btnBrowse = nullptr;   // 1248
    QCheckBox* m_checkOsciSet = nullptr;  // 1268
};
