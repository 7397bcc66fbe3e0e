// Draws the welcome picture of the program, splash.bmp: a dark panel with the program name, a
// three-phase wave and a drive's front as the program's own artwork. Run once and commit the
// file it writes; the build only copies the committed picture.
//
//   cmake --build build --target kivora_make_splash
//   QT_QPA_PLATFORM=offscreen build/bin/kivora_make_splash data/splash.bmp
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Paints one in-memory image from back to front with a single QPainter, then writes it as a
// bitmap: background, waves, drive, name and last a thin frame. Wave only builds a curve, which
// serves both the large three-phase picture and the small trace on the drive's display. Pen and
// brush carry over from one drawing function to the next, so their order matters beyond what
// covers what.
constexpr int kWidth = 480;
constexpr int kHeight = 300;

// Builds two full sine periods between x0 and x1, one point per pixel. x0 must be less than x1,
// since the span is a divisor.
QPainterPath Wave(double phase, double amplitude, double midY, double x0, double x1) {
  QPainterPath path;
  constexpr double kPi = 3.14159265358979323846;
  for (double x = x0; x <= x1; x += 1.0) {
    // Subtracted because y grows downwards, so positive values rise above midY.
    const double y = midY - amplitude * std::sin((x - x0) / (x1 - x0) * 4.0 * kPi + phase);
    // The exact comparison holds because x starts as a copy of x0. Without the moveTo the path
    // would begin at the origin.
    if (x == x0)
      path.moveTo(x, y);
    else
      path.lineTo(x, y);
  }
  return path;
}

void DrawBackground(QPainter& p) {
  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0.0, QColor(12, 28, 52));
  sky.setColorAt(1.0, QColor(8, 62, 84));
  // Covers the whole image, whose pixels start out uninitialised.
  p.fillRect(0, 0, kWidth, kHeight, sky);
  // Centred at about (346, 114), behind the drive, and fading to fully transparent 264 pixels out.
  QRadialGradient glow(QPointF(kWidth * 0.72, kHeight * 0.38), kWidth * 0.55);
  glow.setColorAt(0.0, QColor(40, 170, 200, 70));
  glow.setColorAt(1.0, QColor(40, 170, 200, 0));
  p.fillRect(0, 0, kWidth, kHeight, glow);
  // A faint grid, as on a scope screen.
  p.setPen(QPen(QColor(255, 255, 255, 18), 1));
  for (int x = 0; x < kWidth; x += 24) p.drawLine(x, 0, x, kHeight);
  for (int y = 0; y < kHeight; y += 24) p.drawLine(0, y, kWidth, y);
}

// Sets no brush and relies on the painter still having none; drawn after DrawDrive, the curves
// would be filled.
void DrawWaves(QPainter& p) {
  const QColor phases[3] = {QColor(255, 196, 60), QColor(80, 220, 160), QColor(90, 170, 255)};
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(phases[i], 2.4, Qt::SolidLine, Qt::RoundCap));
    // The phases lie 120 degrees apart. The curves swing between y 162 and 230, with a period of
    // 138 pixels.
    p.drawPath(Wave(i * 2.0 * kPi / 3.0, 34, 196, 24, 300));
  }
}

void DrawDrive(QPainter& p) {
  // A drive cabinet: body, display, keypad and cooling slots.
  const QRectF body(334, 70, 112, 186);
  QLinearGradient metal(body.topLeft(), body.topRight());
  metal.setColorAt(0.0, QColor(196, 204, 214));
  metal.setColorAt(1.0, QColor(140, 150, 164));
  p.setPen(QPen(QColor(30, 40, 52), 2));
  p.setBrush(metal);
  p.drawRoundedRect(body, 8, 8);
  const QRectF display(350, 88, 80, 34);
  p.setBrush(QColor(16, 40, 30));
  p.drawRoundedRect(display, 3, 3);
  p.setPen(QPen(QColor(90, 255, 150), 2));
  // The display's brush is still set and fills the curve too, which does not show because the
  // colour is the same. The trace spans x 356 to 424 and y 97 to 113, inside the display.
  p.drawPath(Wave(0, 8, display.center().y(), display.left() + 6, display.right() - 6));
  p.setPen(QPen(QColor(30, 40, 52), 1.5));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // Top row: green on the left, red on the right; the other four keys are grey.
      p.setBrush(r == 0 && c == 0 ? QColor(60, 200, 90) : (r == 0 && c == 2 ? QColor(220, 60, 50) : QColor(70, 80, 94)));
      p.drawEllipse(QPointF(362 + c * 28, 142 + r * 24), 8, 8);
    }
  p.setPen(QPen(QColor(70, 80, 94), 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(352, 200 + i * 10), QPointF(428, 200 + i * 10));
}

void DrawName(QPainter& p) {
  QFont title(QStringLiteral("DejaVu Sans"));
  // Sized in pixels, so the name does not change with the screen's resolution.
  title.setPixelSize(46);
  title.setBold(true);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  p.setFont(title);
  p.setPen(QColor(240, 246, 252));
  p.drawText(QRectF(24, 40, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kivora"));
  p.setPen(QPen(QColor(255, 196, 60), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(28, 104), QPointF(150, 104));
}

}  // namespace

int main(int argc, char** argv) {
  // Needed before any text is drawn. It also takes Qt's own options out of argc, so the check
  // below counts only what remains.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bmp>\n", argv[0]);
    return 2;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  {
    // The block ends the painter before the image is converted and saved.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawBackground(p);
    DrawWaves(p);
    DrawDrive(p);
    DrawName(p);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // DrawDrive leaves a key's brush set, which would fill the frame and cover the whole picture.
    p.setBrush(Qt::NoBrush);
    // One less than the size, so that the right and bottom edges stay inside the image.
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
  }
  // 24 bits per pixel, as bitmap readers everywhere expect.
  if (!image.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
