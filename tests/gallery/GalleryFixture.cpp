#include "GalleryFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <atomic>
#include <fstream>
#include <ostream>

#include "gallery/PageListView.h"
#include "gallery/PictureGrid.h"

namespace fotomanta {

void PrintTo(GalleryTile::State state, std::ostream* out) {
    // In the order of the enumeration.
    static constexpr std::array<const char*, 7> kNames = {"Found", "Fetched", "Waiting", "Fetching",
                                                          "Saved", "Failed",  "Stopped"};
    const auto index = static_cast<std::size_t>(state);
    if (index < kNames.size())
        *out << kNames[index];
    else
        *out << "state " << index;
}

}  // namespace fotomanta

namespace fotomanta::test {
namespace {

// Generous for a run that takes well under a second, also under the sanitizers.
constexpr int kPatienceMs = 60'000;

// A different second for every run folder of the test program, so that two downloads in one test
// never meet in the same folder name.
TimeOfDay NextSecond() {
    static std::atomic<int> seconds{0};
    const int now = seconds.fetch_add(1);
    return {10 + (now / 3600) % 12, (now / 60) % 60, now % 60};
}

}  // namespace

void ClearGallerySettings() {
    QSettings(QStringLiteral("Fotomanta"), QStringLiteral("fotomanta-gallery")).clear();
}

void GalleryWindowTest::SetUp() {
    ClearGallerySettings();
    QSettings(QStringLiteral("Fotomanta"), QStringLiteral("fotomanta-gallery"))
        .setValue(QStringLiteral("run/saveFolder"), QString::fromStdString(saveFolder.Path().string()));
    options.localTime = NextSecond;
    // No name is known: a shop's host named by a saved page (its description's, its pictures')
    // fails as an unknown name does, and no lookup leaves the machine.
    options.lookup = [](const std::string&, std::uint16_t) { return std::vector<SocketAddress>{}; };
}

void GalleryWindowTest::TearDown() {
    window.reset();
    ClearGallerySettings();
}

GalleryWindow& GalleryWindowTest::Window() {
    if (!window) {
        window = std::make_unique<GalleryWindow>(options);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    return *window;
}

QString GalleryWindowTest::WritePage(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = work.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return QString::fromStdString(path.string());
}

::testing::AssertionResult GalleryWindowTest::WaitForPage() {
    QSignalSpy settled(&Window(), &GalleryWindow::PageSettled);
    if (!settled.wait(kPatienceMs))
        return ::testing::AssertionFailure() << "the page did not settle";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GalleryWindowTest::OpenAndWait(const QString& page) {
    GalleryWindow& gallery = Window();
    QSignalSpy settled(&gallery, &GalleryWindow::PageSettled);
    gallery.PageField()->setText(page);
    QTest::keyClick(gallery.PageField(), Qt::Key_Return);
    if (!settled.wait(kPatienceMs))
        return ::testing::AssertionFailure() << "the page did not settle";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GalleryWindowTest::WaitForRun() {
    QSignalSpy settled(&Window(), &GalleryWindow::RunSettled);
    if (!settled.wait(kPatienceMs))
        return ::testing::AssertionFailure() << "the download did not end";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GalleryWindowTest::DownloadAndWait() {
    GalleryWindow& gallery = Window();
    if (!gallery.DownloadButton()->isEnabled())
        return ::testing::AssertionFailure() << "Download is not enabled";
    QSignalSpy settled(&gallery, &GalleryWindow::RunSettled);
    QTest::mouseClick(gallery.DownloadButton(), Qt::LeftButton);
    if (!settled.wait(kPatienceMs))
        return ::testing::AssertionFailure() << "the download did not end";
    return ::testing::AssertionSuccess();
}

void GalleryWindowTest::RemoveAllPages() {
    while (const quint64 job = Window().Pages()->Selected())
        Window().RemovePage(job);
}

std::filesystem::path GalleryWindowTest::RunFolder() {
    return std::filesystem::path(Window().RunFolder().toStdString());
}

SectionHeader& GalleryWindowTest::Header(int section) {
    return *Window().Pictures()->Headers()[static_cast<std::size_t>(section)];
}

}  // namespace fotomanta::test
