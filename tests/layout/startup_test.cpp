// The start-up every program of the engine shares.

#include "core/appfiles.h"
#include "layout/startup.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(StartUp, NamesTheProgramMapsTheWindowsFacesAndChoosesTheDataFolder)
{
    // Test mode sends QStandardPaths to test locations, so the run leaves the user's own folders
    // alone.
    QStandardPaths::setTestModeEnabled(true);
    int argc = 1;
    char name[] = "startup_test";
    char *argv[] = {name, nullptr};
    // Font lookup, QFontInfo and applicationDirPath need a running application object, so it is
    // created before StartUp.
    QGuiApplication app(argc, argv);
    // Before StartUp no data folder has been chosen yet.
    EXPECT_TRUE(DataFolder().isEmpty());
    StartUp();
    EXPECT_EQ(QCoreApplication::applicationName(), "formidex");
    EXPECT_EQ(QCoreApplication::applicationVersion(), FORMIDEX_VERSION);
    // After StartUp each requested family must resolve to its substitute family on the test
    // machine.
    const std::pair<const char *, const char *> faces[] = {
        {"Arial", "Liberation Sans"}, {"Arial Narrow", "Liberation Sans Narrow"}, {"Tahoma", "DejaVu Sans"}};
    for (const auto &face : faces)
        EXPECT_EQ(QFontInfo(QFont(face.first)).family(), face.second) << face.first;
    // The test runs from the writable build tree.
    EXPECT_EQ(DataFolder(), ShippedFilesFolder(QCoreApplication::applicationDirPath()));
}

} // namespace
