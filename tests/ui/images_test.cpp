/*
 * Checks the pictures the window is drawn with and the rounded outline it is cut to. The picture
 * tests load each resource by name, at scale 1 and above, and compare logical size, pixel count
 * and content; the shape test probes single points of a region. The last test shows a real window
 * and checks that its pictures were loaded for the scale of the screen it is on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <stdexcept>

#include "test_window.h"
#include "ui/image_resources.h"
#include "ui/window_shape.h"

namespace {

// A resource name and its size in logical pixels, which must stay the same at every scale.
struct PictureRow {
    const char* name;
    QSize size;
};

// Sizes are part of the layout: the faces fill their panels, the backgrounds the window's shape.
const PictureRow kPictures[] = {
    {"J01", {540, 346}},    {"j01", {540, 346}},     {"J02", {540, 502}},
    {"imglogin", {74, 19}}, {"IMGLOGIN2", {74, 19}}, {"imgset", {74, 19}},
    {"imgSet2", {74, 19}},  {"imgclear", {59, 19}},  {"imgclear2", {59, 19}},
    {"imgspeed", {59, 19}}, {"imgspeed2", {59, 19}}, {"imgclose", {17, 17}},
    {"ImgHelp", {17, 17}},
};

void PrintTo(const PictureRow& row, std::ostream* os) { *os << row.name; }

class PictureTest : public testing::TestWithParam<PictureRow> {};

// Some rows name the same picture in two spellings, such as J01 and j01, and both must load.
TEST_P(PictureTest, LoadsByNameWithoutRegardToCase) {
    const QPixmap picture = qelv::LoadImageResource(QString::fromUtf8(GetParam().name));
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Resources, PictureTest, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureRow>& p) {
                             // GoogleTest tells test names apart by case, so J01 and j01 can both
                             // be rows.
                             return std::string(p.param.name);
                         });

// Above 100 % the picture drawn at twice the size is used: same logical size, more pixels, and
// the same drawing as the 1x picture.
TEST_P(PictureTest, SharpAboveOneHundredPercent) {
    const QString name = QString::fromUtf8(GetParam().name);
    // The picture at scale 1 is the reference for the drawing itself.
    const QImage normal = qelv::LoadImageResource(name, 1).toImage();
    for (const qreal ratio : {1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap picture = qelv::LoadImageResource(name, ratio);
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        // Rounding is needed at 1.5: a height of 19 becomes 29 pixels, and 29 / 1.5 = 19.33 goes
        // back to 19.
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), GetParam().size);
        // Pixels are the logical size times the ratio, rounded: 74 x 19 at 1.5 is 111 x 28.5,
        // hence 111 x 29.
        EXPECT_EQ(picture.size(), (QSizeF(GetParam().size) * ratio).toSize());

        // Shrunk back to the reference's size and format so that the two can be compared pixel by
        // pixel.
        const QImage back =
            picture.toImage()
                .scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(normal.format());
        double difference = 0;
        for (int y = 0; y < normal.height(); ++y)
            for (int x = 0; x < normal.width(); ++x) {
                const QColor a = normal.pixelColor(x, y);
                const QColor b = back.pixelColor(x, y);
                difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                              qAbs(a.blue() - b.blue());
            }
        // The mean difference per colour channel, out of 255. Smooth scaling never gives identical
        // pixels, so a small one is allowed: for 74 x 19 the sum over 4218 channel values must
        // stay below 50616.
        EXPECT_LT(difference / (normal.width() * normal.height() * 3), 12.0);
    }
}

// A pressed face is found by adding "2" to the normal name; a copy of the same drawing under both
// names would leave a click without visible effect.
TEST(Pictures, PressedFacesDifferFromNormalOnes) {
    for (const char* name : {"imglogin", "imgset", "imgclear", "imgspeed"}) {
        SCOPED_TRACE(name);
        const QImage normal = qelv::LoadImageResource(QString::fromUtf8(name)).toImage();
        const QImage pressed =
            qelv::LoadImageResource(QString::fromUtf8(name) + QLatin1Char('2')).toImage();
        EXPECT_NE(normal, pressed);
    }
}

TEST(Pictures, MissingPictureRaises) {
    // A wrong name must throw and not give back an empty pixmap, which would only show as a blank
    // area.
    EXPECT_THROW(qelv::LoadImageResource(QStringLiteral("J03")), std::runtime_error);
    EXPECT_THROW(qelv::LoadImageResource(QString()), std::runtime_error);
    // The larger pictures are not pictures of their own.
    EXPECT_THROW(qelv::LoadImageResource(QStringLiteral("J01@2x"), 1), std::runtime_error);
}

TEST(WindowShape, RoundRectRegionCutsTheCornersOnly) {
    const QRegion shape = qelv::RoundRectRegion(1, 1, 540, 346, 20);
    // The right and bottom edges given are exclusive: from 1 up to 540 leaves 539 columns, 1 to
    // 539, and likewise rows 1 to 345.
    EXPECT_EQ(shape.boundingRect(), QRect(1, 1, 539, 345));
    // Along the top row the cut is as wide as the corner's radius, nearly.
    EXPECT_FALSE(shape.contains(QPoint(5, 1)));
    // With x = 5 cut and x = 12 kept, the curve meets the top row somewhere between the two.
    EXPECT_TRUE(shape.contains(QPoint(12, 1)));
    EXPECT_TRUE(shape.contains(QPoint(1, 12)));
    // One pixel in from the bottom right corner at (539, 345), so still cut away.
    EXPECT_FALSE(shape.contains(QPoint(538, 344)));
    EXPECT_TRUE(shape.contains(QPoint(530, 344)));
    // Symmetric left to right.
    for (int y : {1, 2, 5, 10, 340, 345}) {
        SCOPED_TRACE(y);
        // The search has no bound of its own, so each row listed must lie within 1 to 345, where
        // the shape has pixels.
        int left = 1;
        while (!shape.contains(QPoint(left, y))) ++left;
        int right = 539;
        while (!shape.contains(QPoint(right, y))) --right;
        // Compares the number of columns cut on each side: if the first one kept is 7, six are
        // cut, and the last one kept must be 533.
        EXPECT_EQ(left - 1, 539 - right);
    }
}

}  // namespace

namespace {

// The window's pictures are the ones for its screen's scale; at 200 % this runs again
// (tests/CMakeLists.txt).
TEST(SharpWindow, PicturesMatchTheScreen) {
    TestedWindow window(TestConfig(), TestServices(std::make_shared<RecordingDialogs>()));
    window.show();
    // The ratio is read only once the window is on its screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    const qreal ratio = window.devicePixelRatio();
    EXPECT_EQ(window.Image1->pixmap().devicePixelRatio(), ratio);
    EXPECT_EQ(window.Image1->pixmap().deviceIndependentSize().toSize(), QSize(540, 346));
    for (const qelv::ImageButton* face : {window.ImageLogin, window.ImageSet, window.ImageHelp,
                                          window.ImageClose, window.ImageClear, window.ImagePing}) {
        SCOPED_TRACE(face->objectName().toStdString());
        EXPECT_EQ(face->picture().devicePixelRatio(), ratio);
        // A picture must fill its button exactly in logical pixels, whatever the ratio.
        EXPECT_EQ(face->picture().deviceIndependentSize().toSize(), face->size());
    }
}

}  // namespace
