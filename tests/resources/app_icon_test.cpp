// The icon resource is linked in and drawn at the sizes the windows ask for.
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "resources/app_icon.h"

namespace {

TEST(AppIconTest, HasTheThreeDrawnSizes) {
  const QIcon icon = LoadAppIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
}

TEST(AppIconTest, PixmapsAreOpaqueInTheMiddleAndClearInTheCorner) {
  for (int size : {16, 32, 48, 20}) {
    const QImage image = AppIconPixmap(size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 128) << size;  // rounded corner
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
