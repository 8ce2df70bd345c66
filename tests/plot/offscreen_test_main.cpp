#include <QGuiApplication>

#include <gtest/gtest.h>

#include "lomarek/label_font.h"

// Figures need fonts and painting but no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    lomarek::RegisterLabelFontSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
