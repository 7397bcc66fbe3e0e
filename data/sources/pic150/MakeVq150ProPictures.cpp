// Draws the progress pictures of the VQ150PRO face of the control panel into Pic/VQ150PRO/: for
// each quarter of the progress a run picture in three frames (Status_Run<quarter>_<frame>.bmp,
// a turning wheel beside a bar filled to that quarter) and a stop picture (Stop<quarter>.bmp,
// the same bar with the wheel held), and the finish picture (Finish.bmp). The program's own
// artwork: run once and commit the files it writes; the build only copies the committed pictures.
//
//   cmake --build build --target kivora_make_vq150pro_pictures
//   QT_QPA_PLATFORM=offscreen build/bin/kivora_make_vq150pro_pictures data/Pic/VQ150PRO
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 88;
constexpr double kPi = 3.14159265358979323846;

void DrawBackground(QPainter& p)
{
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0.0, QColor(236, 242, 250));
    g.setColorAt(1.0, QColor(208, 220, 236));
    p.fillRect(0, 0, kWidth, kHeight, g);
}

// The workpiece bar: four segments, the first `filled` of them done.
void DrawBar(QPainter& p, int filled, const QColor& done)
{
    const QRect bar(70, 30, 112, 28);
    p.setPen(QPen(QColor(60, 70, 90), 1.5));
    p.setBrush(QColor(250, 250, 252));
    p.drawRoundedRect(bar, 4, 4);
    const int segment = bar.width() / 4;
    for (int i = 0; i < 4; ++i) {
        const QRect cell(bar.left() + i * segment + 2, bar.top() + 3, segment - 4, bar.height() - 6);
        p.setPen(Qt::NoPen);
        p.setBrush(i < filled ? done : QColor(222, 226, 234));
        p.drawRoundedRect(cell, 2, 2);
    }
}

// The wheel: a rim with three spokes turned by `angle` degrees.
void DrawWheel(QPainter& p, double angle, const QColor& rim)
{
    const QPointF c(36, 44);
    p.setPen(QPen(rim, 4));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, 24, 24);
    p.setPen(QPen(QColor(50, 60, 80), 3, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 3; ++k) {
        const double a = (angle + k * 120.0) * kPi / 180.0;
        p.drawLine(c, c + QPointF(20 * std::cos(a), 20 * std::sin(a)));
    }
    p.setBrush(QColor(50, 60, 80));
    p.drawEllipse(c, 4, 4);
}

bool Save(const QImage& image, const QString& path)
{
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage NewImage() { return QImage(kWidth, kHeight, QImage::Format_RGB32); }

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    bool ok = true;
    const QColor running(60, 150, 230), held(230, 150, 40);
    for (int quarter = 1; quarter <= 4; ++quarter) {
        for (int frame = 1; frame <= 3; ++frame) {
            QImage image = NewImage();
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            DrawBackground(p);
            DrawWheel(p, frame * 30.0, running);
            DrawBar(p, quarter, running);
            p.end();
            ok &= Save(image, folder + QStringLiteral("/Status_Run%1_%2.bmp").arg(quarter).arg(frame));
        }
        QImage image = NewImage();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawBackground(p);
        DrawWheel(p, 0, held);
        DrawBar(p, quarter, held);
        // The pause mark over the wheel.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 60, 40));
        p.drawRect(QRectF(28, 34, 5, 20));
        p.drawRect(QRectF(39, 34, 5, 20));
        p.end();
        ok &= Save(image, folder + QStringLiteral("/Stop%1.bmp").arg(quarter));
    }
    QImage image = NewImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawBackground(p);
    DrawBar(p, 4, QColor(70, 170, 90));
    // A tick in a green disc.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 170, 90));
    p.drawEllipse(QPointF(36, 44), 24, 24);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(24, 45), QPointF(33, 54), QPointF(49, 35)}));
    p.end();
    ok &= Save(image, folder + QStringLiteral("/Finish.bmp"));
    return ok ? 0 : 1;
}
