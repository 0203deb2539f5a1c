#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "QtPrinting.h"
#include "Waits.h"
#include "gallery/GalleryTile.h"
#include "gallery/GalleryWindow.h"
#include "support/TempDir.h"

namespace fotomanta {
class SectionHeader;

// A tile's state as GoogleTest prints it in a failure: its name.
void PrintTo(GalleryTile::State state, std::ostream* out);
}  // namespace fotomanta

namespace fotomanta::test {

// A gallery window made fresh for each test, with empty settings, a save folder of its own, a
// clock that gives every run folder a time of its own and a resolver that knows no name.
class GalleryWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window, made on first use with `options` and shown.
    GalleryWindow& Window();
    // Writes `bytes` as the file `name` in the test's folder and gives its path.
    QString WritePage(const std::string& name, const std::string& bytes);
    // Opens `page` as the page field's Enter does and waits until its pictures or its failure show.
    ::testing::AssertionResult OpenAndWait(const QString& page);
    // Waits until the page being read has settled.
    ::testing::AssertionResult WaitForPage();
    // Presses Download and waits until the download has ended.
    ::testing::AssertionResult DownloadAndWait();
    // Waits until the running download has ended.
    ::testing::AssertionResult WaitForRun();
    // Removes every row of the list of pages, as their remove buttons do.
    void RemoveAllPages();
    // The folder the last download made, as a path.
    std::filesystem::path RunFolder();
    // The header of section `section` of the window's grid.
    SectionHeader& Header(int section);

    TempDir work;
    TempDir saveFolder;
    GalleryWindowOptions options;
    std::unique_ptr<GalleryWindow> window;
};

// Removes every setting of the gallery window, as on a first start.
void ClearGallerySettings();

}  // namespace fotomanta::test
