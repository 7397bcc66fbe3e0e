#include "TrelisDlg.h"

#include "CrossThreadPost.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trelis {

namespace {

const QString kProgramName = QStringLiteral("Trelis");

// Dialog units of the layout to pixels.
QRect Du(int x, int y, int w, int h)
{
    auto px = [](int v) { return v * 7 / 4; };
    return QRect(px(x), px(y), px(w), px(h));
}

template <typename W>
W* Place(W* w, int ctrlId, const QRect& r)
{
    if (ctrlId)
        w->setProperty("ctrlId", ctrlId);
    w->setGeometry(r);
    return w;
}

// A control of the main dialog, laid out by its box: at least the designed size, more where the
// style needs it for the text.
template <typename W>
W* Sized(W* w, int ctrlId, const QSize& designed)
{
    if (ctrlId)
        w->setProperty("ctrlId", ctrlId);
    w->setMinimumSize(designed);
    return w;
}

QSize DuSize(int w, int h) { return Du(0, 0, w, h).size(); }

const QEvent::Type kConvertEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class ConvertEvent final : public QEvent {
public:
    ConvertEvent(std::uint64_t s, unsigned m, std::uintptr_t w, std::intptr_t l)
        : QEvent(kConvertEventType), serial(s), message(m), wParam(w), lParam(l)
    {}
    std::uint64_t serial;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

} // namespace

// Turns the engine's messages into events posted to the dialog, stamped with the engine they
// came from.
class CTrelisDlg::Notifier final : public IConvertNotify {
public:
    Notifier(CTrelisDlg* d, std::uint64_t s) : dlg(d), serial(s) {}
    void PostConvertMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        KxPostEvent(dlg, new ConvertEvent(serial, message, wParam, lParam));
    }

private:
    CTrelisDlg* dlg;
    std::uint64_t serial;
};

void CMessageBoxSink::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, kProgramName, text, QMessageBox::Ok);
}

QString CFileDialogPicker::PickFolder(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

QString CFileDialogPicker::PickFile(QWidget* parent, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QIcon TrelisIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet turning into a database drum.
    p.setPen(QPen(QColor(0x1e, 0x6b, 0x34), 1.5));
    p.setBrush(QColor(0xe8, 0xf5, 0xe9));
    p.drawRect(QRectF(2.5, 2.5, 16, 20));
    for (int y = 8; y < 22; y += 4)
        p.drawLine(QPointF(3, y + 0.5), QPointF(18, y + 0.5));
    p.setPen(QPen(QColor(0x15, 0x4c, 0x9e), 1.5));
    p.setBrush(QColor(0xe3, 0xee, 0xfb));
    p.drawRect(QRectF(14.5, 14, 15, 14));
    p.drawEllipse(QRectF(14.5, 10, 15, 6));
    p.drawArc(QRectF(14.5, 25, 15, 6), 180 * 16, 180 * 16);
    p.end();
    return QIcon(pm);
}

CTrelisDlg::CTrelisDlg(TrelisDlgServices svc, QWidget* parent) : QDialog(parent), services(std::move(svc))
{
    setProperty("ctrlId", 102);
    setWindowTitle(QStringLiteral("ORVA-Excel转换工具"));
    setWindowIcon(TrelisIcon());
    // The dialog grows in width only: the fields and bars take the room, and every control stays
    // inside its box with the same margin all round. Its height is what the two boxes need.
    setSizeGripEnabled(false);
    const int margin = Du(0, 0, 7, 0).width(); // around and inside the boxes
    const int gap = Du(0, 0, 4, 0).width();    // between neighbouring controls

    auto* groupOps = new QGroupBox(QStringLiteral("操作"), this);
    groupOps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* ops = new QGridLayout(groupOps);
    ops->setContentsMargins(margin, margin, margin, margin);
    ops->setHorizontalSpacing(gap);
    ops->setVerticalSpacing(gap);
    auto* modeLabel = Sized(new QLabel(QStringLiteral("转换方式："), groupOps), 0, DuSize(35, 8));
    radioExcelToSql = Sized(new QRadioButton(QStringLiteral("EXCEL_To_SQL"), groupOps), 1015, DuSize(65, 10));
    radioSqlToExcel = Sized(new QRadioButton(QStringLiteral("SQL_To_EXCEL"), groupOps), 1016, DuSize(65, 10));
    auto* start = Sized(new QPushButton(QStringLiteral("开始"), groupOps), 1001, DuSize(35, 27));
    auto* excelLabel = Sized(new QLabel(QStringLiteral("Excel 路径："), groupOps), 1006, DuSize(41, 8));
    editExcelPath = Sized(new QLineEdit(groupOps), 1003, DuSize(132, 14));
    auto* file = Sized(new QPushButton(QStringLiteral("文件"), groupOps), 1005, DuSize(33, 14));
    auto* excelFolder = Sized(new QPushButton(QStringLiteral("文件夹"), groupOps), 1008, DuSize(34, 14));
    auto* dataLabel = Sized(new QLabel(QStringLiteral("存储路径："), groupOps), 1007, DuSize(37, 8));
    editDataPath = Sized(new QLineEdit(groupOps), 1004, DuSize(132, 14));
    auto* saveFolder = Sized(new QPushButton(QStringLiteral("文件夹"), groupOps), 1009, DuSize(69, 14));

    // The direction on the first line, its buttons over the path fields and their buttons; then,
    // a little apart, the start button beside the two path lines.
    ops->addWidget(modeLabel, 0, 0, 1, 2, Qt::AlignVCenter);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(gap);
    modes->addWidget(radioExcelToSql, 1);
    modes->addWidget(radioSqlToExcel, 1);
    ops->addLayout(modes, 0, 2, 1, 3);
    ops->addItem(new QSpacerItem(0, margin - gap, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    ops->addWidget(start, 2, 0, 2, 1, Qt::AlignVCenter);
    ops->addWidget(excelLabel, 2, 1, Qt::AlignVCenter);
    ops->addWidget(editExcelPath, 2, 2);
    ops->addWidget(file, 2, 3);
    ops->addWidget(excelFolder, 2, 4);
    ops->addWidget(dataLabel, 3, 1, Qt::AlignVCenter);
    ops->addWidget(editDataPath, 3, 2);
    ops->addWidget(saveFolder, 3, 3, 1, 2);
    ops->setColumnStretch(2, 1);

    // One bar per engine slot, 505 by 20 pixels, 35 pixels apart.
    groupProgress = new QGroupBox(QStringLiteral("读取进度"), this);
    groupProgress->setProperty("ctrlId", 1011);
    groupProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* bars = new QVBoxLayout(groupProgress);
    bars->setContentsMargins(margin, margin, margin, margin);
    bars->setSpacing(35 - 20);
    for (int i = 0; i < CONVERT_SLOT_COUNT; ++i) {
        progress[i] = new QProgressBar(groupProgress);
        progress[i]->setProperty("ctrlId", 2001 + i);
        progress[i]->setMinimumWidth(505);
        progress[i]->setFixedHeight(20);
        progress[i]->setTextVisible(false);
        progress[i]->setRange(0, 100);
        progress[i]->setValue(0);
        bars->addWidget(progress[i]);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(margin);
    outer->addWidget(groupOps);
    outer->addWidget(groupProgress);
    // The boxes keep their height; the window takes only widths from the user.
    outer->setSizeConstraint(QLayout::SetMinAndMaxSize);

    // Enter in a field must not close the dialog by pressing a default button.
    for (auto* b : {start, file, excelFolder, saveFolder}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    resize(minimumSizeHint());

    if (services.settings) {
        editExcelPath->setText(services.settings->ReadSetting(QStringLiteral("Excel_Path")));
        editDataPath->setText(services.settings->ReadSetting(QStringLiteral("Data_Path")));
    }
    radioExcelToSql->setChecked(true);

    connect(start, &QPushButton::clicked, this, &CTrelisDlg::OnBnClickedStart);
    connect(file, &QPushButton::clicked, this, &CTrelisDlg::OnBnClickedFile);
    connect(excelFolder, &QPushButton::clicked, this, &CTrelisDlg::OnBnClickedExcelFolder);
    connect(saveFolder, &QPushButton::clicked, this, &CTrelisDlg::OnBnClickedSaveFolder);
    connect(radioExcelToSql, &QRadioButton::clicked, this, &CTrelisDlg::OnBnClickedExcelToSql);
    connect(radioSqlToExcel, &QRadioButton::clicked, this, &CTrelisDlg::OnBnClickedSqlToExcel);
}

CTrelisDlg::~CTrelisDlg() { StopEngine(); }

void CTrelisDlg::StopEngine()
{
    pConvert.reset(); // joins the engine's threads before its notifier goes
    notifier.reset();
}

void CTrelisDlg::Message(const QString& text)
{
    if (services.messages)
        services.messages->ShowMessage(this, text);
}

bool CTrelisDlg::SaveFolderValid(const QString& folder) const { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

QStringList CTrelisDlg::FindFiles(const QString& folder, const QString& ext)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    if (!dir.exists())
        return files;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (fi.fileName().endsWith(ext, Qt::CaseSensitive))
            files.append(dir.filePath(fi.fileName()));
    }
    return files;
}

void CTrelisDlg::StartEngine(const QStringList& files, const QString& saveFolder)
{
    ++engineSerial;
    notifier = std::make_unique<Notifier>(this, engineSerial);
    pConvert = services.makeEngine ? services.makeEngine() : std::make_unique<CConvertManage>();
    pConvert->SetNotify(notifier.get());
    pConvert->SetSavePath(saveFolder.toStdString());
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(f.toStdString());
    pConvert->AddFiles(paths);
}

bool CTrelisDlg::ExcelToSql() const { return radioExcelToSql->isChecked(); }

bool CTrelisDlg::SqlToExcel() const { return radioSqlToExcel->isChecked(); }

void CTrelisDlg::OnBnClickedStart()
{
    if (ExcelToSql())
        StartExcelToSql();
    else
        StartSqlToExcel();
}

// The files a Start converts: the one file named in the input field when it ends in ext, else
// every file ending in ext in the folder named there. Tells the user and returns false when the
// named file is missing, the folder holds none or (limit >= 0) more than limit of them.
bool CTrelisDlg::InputFiles(const QString& ext, int limit, QStringList& files)
{
    const QString input = editExcelPath->text();
    files.clear();
    if (input.endsWith(ext, Qt::CaseSensitive)) {
        if (!QFileInfo(input).isFile()) {
            Message(QStringLiteral("没有找到") + input + QStringLiteral("文件！"));
            return false;
        }
        files.append(input);
        return true;
    }
    files = FindFiles(input, ext);
    if (limit >= 0 && files.size() > limit) {
        Message(QStringLiteral("读取的文件数目大于") + QString::number(limit) + QStringLiteral("请减少读取文件数目！"));
        return false;
    }
    if (files.isEmpty()) {
        Message(QStringLiteral("没有找到可以转换的文件！"));
        return false;
    }
    return true;
}

void CTrelisDlg::StartExcelToSql()
{
    // One workbook run per program start. A second Start leaves the running conversion alone
    // and returns to the dialog.
    if (pConvert) {
        Message(QStringLiteral("请重新打开程序！"));
        return;
    }
    const QString saveFolder = editDataPath->text();
    if (!SaveFolderValid(saveFolder)) {
        Message(QStringLiteral("数据保存路径不正确！"));
        return;
    }
    QStringList files;
    if (!InputFiles(QStringLiteral(".xls"), CONVERT_FILE_LIMIT, files))
        return;
    StartEngine(files, saveFolder);
}

void CTrelisDlg::StartSqlToExcel()
{
    // Every Start replaces the engine; a run still going on finishes its current files.
    StopEngine();
    const QString saveFolder = editDataPath->text();
    if (!SaveFolderValid(saveFolder)) {
        Message(QStringLiteral("数据保存路径不正确！"));
        return;
    }
    QStringList files;
    if (!InputFiles(QStringLiteral(".kxdb"), -1, files))
        return;
    StartEngine(files, saveFolder);
}

void CTrelisDlg::OnBnClickedFile()
{
    if (!services.picker)
        return;
    const QString filter = ExcelToSql() ? QStringLiteral("Excel File (*.xls)") : QStringLiteral("Sql File (*.kxdb)");
    const QString path = services.picker->PickFile(this, filter);
    if (!path.isEmpty())
        editExcelPath->setText(path);
}

void CTrelisDlg::OnBnClickedExcelFolder()
{
    if (!services.picker)
        return;
    const QString path = services.picker->PickFolder(this, QStringLiteral("选择路径"), editExcelPath->text());
    if (!path.isEmpty())
        editExcelPath->setText(path);
}

void CTrelisDlg::OnBnClickedSaveFolder()
{
    if (!services.picker)
        return;
    const QString path = services.picker->PickFolder(this, QStringLiteral("选择路径"), editDataPath->text());
    if (!path.isEmpty())
        editDataPath->setText(path);
}

// The direction is the checked radio button; the two are exclusive, so checking one clears the
// other.
void CTrelisDlg::OnBnClickedExcelToSql() { radioExcelToSql->setChecked(true); }

void CTrelisDlg::OnBnClickedSqlToExcel() { radioSqlToExcel->setChecked(true); }

void CTrelisDlg::OnConvertProgressRange(std::uintptr_t wParam, std::intptr_t lParam)
{
    if (wParam < CONVERT_SLOT_COUNT)
        progress[wParam]->setRange(0, static_cast<int>(lParam & 0xFFFF));
}

void CTrelisDlg::OnConvertProgressPos(std::uintptr_t wParam, std::intptr_t lParam)
{
    if (wParam < CONVERT_SLOT_COUNT)
        progress[wParam]->setValue(static_cast<int>(lParam));
}

void CTrelisDlg::OnConvertDone(std::intptr_t lParam)
{
    if (services.showResults && pConvert)
        services.showResults(this, pConvert->GetResults(), static_cast<int>(lParam));
    for (auto* bar : progress)
        bar->setValue(0);
    if (services.settings) {
        services.settings->WriteSetting(QStringLiteral("Excel_Path"), editExcelPath->text());
        services.settings->WriteSetting(QStringLiteral("Data_Path"), editDataPath->text());
    }
}

bool CTrelisDlg::event(QEvent* e)
{
    KxTakeEvent(e);
    if (e->type() != kConvertEventType)
        return QDialog::event(e);
    const auto* ce = static_cast<ConvertEvent*>(e);
    // A message of an engine that was replaced (or stopped) since it was posted is dropped.
    if (!pConvert || ce->serial != engineSerial)
        return true;
    switch (ce->message) {
    case WM_CONVERT_PROGRESS_RANGE: OnConvertProgressRange(ce->wParam, ce->lParam); break;
    case WM_CONVERT_PROGRESS_POS: OnConvertProgressPos(ce->wParam, ce->lParam); break;
    case WM_CONVERT_DONE: OnConvertDone(ce->lParam); break;
    default: break;
    }
    return true;
}

void CTrelisDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the button that has the focus; anywhere else it closes the dialog, which
    // has no default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CTrelisDlg::contextMenuEvent(QContextMenuEvent* e)
{
    // The about item, which the original kept in the window's system menu.
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 Trelis(&A)..."), this, &CTrelisDlg::ShowAbout);
    menu.exec(e->globalPos());
}

void CTrelisDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setProperty("ctrlId", 100);
    setWindowTitle(QStringLiteral("关于 Trelis"));
    resize(Du(0, 0, 170, 62).size());
    auto* icon = Place(new QLabel(this), 0, Du(14, 14, 21, 20));
    icon->setPixmap(TrelisIcon().pixmap(32, 32));
    Place(new QLabel(QStringLiteral("Trelis，1.0 版"), this), 0, Du(42, 14, 114, 8));
    auto* ok = Place(new QPushButton(QStringLiteral("确定"), this), 1, Du(113, 41, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace trelis
