#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Starts the program offscreen, lets it take a picture of its window and end; returns the
// number of pure white pixels in that picture, or -1 when it could not be taken.
long whitePixelsOfWindow(const std::string& picture, const std::string& shot)
{
    std::string command = "QT_QPA_PLATFORM=offscreen PICTAVORN_SCREENSHOT='" + shot +
                          "' PICTAVORN_SCREENSHOT_PRESS=New '" + std::string(PICTAVORN_BINARY) + "'";
    if (!picture.empty())
        command += " '" + picture + "'";
    command += " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return -1;
    QImage image(QString::fromStdString(shot));
    if (image.isNull())
        return -1;
    image = image.convertToFormat(QImage::Format_RGB32);
    long white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255);
    return white;
}

// A picture named on the command line is imported and, after New, shown in both views: the
// white of the horse picture fills them.
TEST(StartUp, APictureOnTheCommandLineIsImported)
{
    guitest::app();
    if (!std::filesystem::exists(PICTAVORN_BINARY))
        GTEST_SKIP() << "the program is not built";
    testsupport::TempDir dir;
    const long without = whitePixelsOfWindow("", dir.file("empty.png"));
    const long with = whitePixelsOfWindow(testsupport::sourcePath("resources/samples/horse.png"), dir.file("horse.png"));
    ASSERT_GE(without, 0);
    ASSERT_GE(with, 0);
    // Each view shows the 400 x 328 picture at 292 x 240, most of it white background.
    EXPECT_GT(with - without, 2 * 30000);
}

} // namespace
