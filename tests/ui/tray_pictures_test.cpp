// The tray's pictures on a screen at a scale of two: drawn for the finer pixels, so their edges
// stay as sharp as at a scale of one, and the same pictures as at one.

#include <QImage>
#include <QTest>

#include "core/windows/tray_pictures.h"
#include "ui/tray_icon_images.h"

namespace kestro::test {

namespace {

// Pixels of an edge: neither clear nor solid. An enlarged picture's edges are twice as wide.
int edgePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            count += alpha > 16 && alpha < 240 ? 1 : 0;
        }
    }
    return count;
}

// The mean difference of the colour channels, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TrayPicturesTest final : public QObject {
    Q_OBJECT

  private slots:
    void sharpAtAScaleOfTwo_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("offline") << int{TrayPicture::Offline};
        QTest::newRow("first five minutes") << int{TrayPicture::FirstClock};
        QTest::newRow("half an hour") << 6;
        QTest::newRow("disabled") << int{TrayPicture::Disabled};
        QTest::newRow("connecting") << int{TrayPicture::Connecting};
    }
    void sharpAtAScaleOfTwo() {
        QFETCH(int, index);
        const QIcon icon = ui::trayIcon(index);
        const QPixmap plain = icon.pixmap(QSize(32, 32), 1.0);
        const QPixmap fine = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(plain.size(), QSize(32, 32));
        QCOMPARE(fine.size(), QSize(64, 64));
        QCOMPARE(fine.devicePixelRatio(), 2.0);

        const QImage enlarged =
            argb(plain).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int fineEdges = edgePixels(argb(fine));
        const int enlargedEdges = edgePixels(enlarged);
        QVERIFY2(
            fineEdges * 4 < enlargedEdges * 3,
            qPrintable(
                QString("edge pixels: %1 drawn, %2 enlarged").arg(fineEdges).arg(enlargedEdges)));
        // The same picture: brought down to 32 pixels, it is the plain one.
        const QImage reduced =
            argb(fine).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(meanDifference(reduced, argb(plain)) < 12.0,
                 qPrintable(QString::number(meanDifference(reduced, argb(plain)))));
    }
};

}  // namespace kestro::test

QTEST_MAIN(kestro::test::TrayPicturesTest)
#include "tray_pictures_test.moc"
