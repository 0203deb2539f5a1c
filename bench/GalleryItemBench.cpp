// The gallery window on a whole item over https, in one process against nginx on 127.0.0.1
// under the shop's own names (bench/gallery-window-bench.py runs it under Xvfb):
//   gallery_item_bench previews CLI ROUNDS  a saved page of 5 gallery, 6 option and 30
//                                  description pictures of 256 KiB: from opening it to every
//                                  preview shown, then Download to the end of the run, against
//                                  `CLI --gallery --all` on the same page, alternating
//   gallery_item_bench previews-at CLI CA PAGES_FILE HOST:PORT:ADDRESS...  the same first previews
//                                  and command line, alternating, against a shop of the caller's:
//                                  one round per saved page listed in PAGES_FILE (the first warms
//                                  up), trusting the authority CA, its names resolved as given
//   gallery_item_bench drop PAGES  the longest gap between two turns of a 1 ms probe timer on the
//                                  window's thread while PAGES dropped pages are read and previewed
//   gallery_item_bench memory empty|previews|run FILE  the peak resident set of an empty shown
//                                  window, or of one that previews (and saves) an item whose 41
//                                  pictures are all the picture FILE
// Each prints "name value" lines for the script.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ItemShop.h"
#include "ListedPages.h"
#include "PhotoJpeg.h"
#include "ProbeTimer.h"
#include "TakeTurns.h"
#include "cli/ResolveArgument.h"
#include "gallery/AllocatorSetting.h"
#include "gallery/GalleryModel.h"
#include "gallery/GalleryWindow.h"
#include "gallery/PageListView.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using fotomanta::GalleryModel;
using fotomanta::GalleryTile;
using fotomanta::GalleryWindow;
using fotomanta::bench::ItemShop;
using fotomanta::bench::ProbeTimer;
using fotomanta::bench::RemovePages;
using fotomanta::bench::TakeTurns;
using fotomanta::test::TempDir;

constexpr int kPatienceMs = 600'000;
// The item of the figures: its gallery, its options and its description.
constexpr int kGallery = 5;
constexpr int kOptions = 6;
constexpr int kDescription = 30;
constexpr int kPictures = kGallery + kOptions + kDescription;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "gallery_item_bench: %s\n", what);
    std::exit(1);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

long PeakKib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the window's event loop until `done` holds, looked at every 2 ms; false when the patience
// ran out first.
bool RunUntil(const std::function<bool()>& done) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// True when every picture of the item in the grid shows its preview.
bool AllPreviewsShown(const GalleryModel& model) {
    if (model.rowCount() == 0)
        return false;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Tile(row).preview.isNull())
            return false;
    return true;
}

bool AllSaved(const GalleryModel& model) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.Tile(row).state != GalleryTile::State::Saved)
            return false;
    return model.rowCount() > 0;
}

// The bytes of the previews' pixels in the grid.
qint64 PreviewBytes(const GalleryModel& model) {
    qint64 bytes = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QPixmap& preview = model.Tile(row).preview;
        bytes += static_cast<qint64>(preview.width()) * preview.height() * preview.depth() / 8;
    }
    return bytes;
}

int FilesUnder(const fs::path& folder) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

// Where a shop is: the authority to trust and its names' addresses.
struct ShopAccess {
    fs::path authority;
    std::vector<fotomanta::ResolveEntry> resolve;
    std::vector<std::string> resolveArguments;  // the same as --resolve arguments
};

ShopAccess AccessOf(const ItemShop& shop) {
    return {shop.AuthorityFile(), shop.Resolve(), shop.ResolveArguments()};
}

// A window that trusts the shop's authority and reaches its names through the resolve table,
// with every part of the item shown.
std::unique_ptr<GalleryWindow> ShopWindow(const ShopAccess& shop) {
    fotomanta::GalleryWindowOptions options;
    options.extraAuthorityFile = shop.authority.string();
    options.resolve = shop.resolve;
    auto window = std::make_unique<GalleryWindow>(options);
    window->OptionPicturesBox()->setChecked(true);
    window->DescriptionPicturesBox()->setChecked(true);
    window->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return window;
}

// How long the previews of a page took.
struct PreviewTimes {
    // From opening the page to the end of its pictures' fetching.
    double fetched = 0;
    // To the frame that shows the last preview.
    double shown = 0;
};

// Opens `page` and waits until every preview is painted.
PreviewTimes OpenAndPreview(GalleryWindow& window, const fs::path& page) {
    PreviewTimes times;
    QElapsedTimer clock;
    const QMetaObject::Connection fetched =
        QObject::connect(&window, &GalleryWindow::PreviewsSettled, [&] { times.fetched = Seconds(clock); });
    clock.start();
    window.OpenPage(QString::fromStdString(page.string()));
    if (!RunUntil([&] { return AllPreviewsShown(*window.Model()) && times.fetched > 0; }))
        Fail("the previews did not all come");
    // The last batch of tiles is in the model; the frame that shows it is painted next.
    QApplication::processEvents();
    times.shown = Seconds(clock);
    QObject::disconnect(fetched);
    return times;
}

// Clicks Download and waits for the end of the run; the seconds it took.
double DownloadAll(GalleryWindow& window) {
    QSignalSpy ended(&window, &GalleryWindow::RunSettled);
    QElapsedTimer clock;
    clock.start();
    window.DownloadButton()->click();
    if (!ended.wait(kPatienceMs) || !AllSaved(*window.Model()))
        Fail("the window's download failed");
    return Seconds(clock);
}

double CliSeconds(const std::string& cli, const ShopAccess& shop, const fs::path& page,
                  const fs::path& folder) {
    std::vector<std::string> command = {cli, "--gallery", "--all", "-q", "--cacert", shop.authority.string()};
    for (const std::string& argument : shop.resolveArguments)
        command.push_back(argument);
    command.insert(command.end(), {page.string(), folder.string()});
    const auto start = std::chrono::steady_clock::now();
    fotomanta::test::ChildProcess child(command, {});
    const std::optional<int> status = child.WaitForExit(std::chrono::milliseconds(kPatienceMs));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || FilesUnder(folder) != kPictures)
        Fail("the command line's download failed");
    return seconds;
}

void PrintSpread(const char* name, const std::vector<double>& values) {
    std::printf("%s %.4f %.4f %.4f\n", name, Median(values), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

// Rounds of the first previews and the download through the window against the command line on
// the same page, alternating; round 0 warms the caches. `pageOf` gives each round's saved page,
// a new item each, so that nothing of the last is kept anywhere; with `shop`, the pictures the
// window asked for twice are counted too.
int Previews(const std::string& cli, const ShopAccess& access, int rounds, const fs::path& work,
             const std::function<fs::path(int)>& pageOf, const ItemShop* shop) {
    std::unique_ptr<GalleryWindow> window = ShopWindow(access);
    std::vector<double> previews, fetches, downloads, runs, previewRatios, downloadRatios;
    int fetchedTwice = 0;
    for (int round = 0; round <= rounds; ++round) {
        const fs::path page = pageOf(round);
        const fs::path folder = work / ("round" + std::to_string(round));
        fs::create_directories(folder / "window");
        fs::create_directories(folder / "cli");
        PreviewTimes windowPreviews;
        double windowDownload = 0, cliRun = 0;
        const auto throughWindow = [&] {
            window->SaveFolderField()->setText(QString::fromStdString((folder / "window").string()));
            RemovePages(*window);
            const std::size_t before = shop != nullptr ? shop->Requests() : 0;
            windowPreviews = OpenAndPreview(*window, page);
            windowDownload = DownloadAll(*window);
            // The description's address and every picture once: no picture fetched twice.
            if (shop != nullptr)
                for (const auto& [path, count] : shop->PictureRequests(before, before + kPictures + 1))
                    fetchedTwice += count > 1 ? 1 : 0;
            if (FilesUnder(folder / "window") != kPictures)
                Fail("the window saved too few files");
        };
        const auto throughCli = [&] { cliRun = CliSeconds(cli, access, page, folder / "cli"); };
        TakeTurns(round, throughWindow, throughCli);
        fs::remove_all(folder);
        if (round == 0)
            continue;
        previews.push_back(windowPreviews.shown);
        fetches.push_back(windowPreviews.fetched);
        downloads.push_back(windowDownload);
        runs.push_back(cliRun);
        previewRatios.push_back(windowPreviews.shown / cliRun);
        downloadRatios.push_back(windowDownload / cliRun);
    }
    PrintSpread("previews_seconds", previews);
    PrintSpread("fetched_seconds", fetches);
    PrintSpread("download_seconds", downloads);
    PrintSpread("cli_seconds", runs);
    PrintSpread("previews_ratio", previewRatios);
    PrintSpread("download_ratio", downloadRatios);
    if (shop != nullptr)
        std::printf("fetched_twice %d\n", fetchedTwice);
    return 0;
}

// The rounds against the benchmark's own shop on 127.0.0.1, pictures of 256 KiB.
int PreviewsOfOwnShop(const std::string& cli, int rounds) {
    TempDir work;
    const fs::path picture = work.Path() / "picture.jpg";
    std::ofstream(picture, std::ios::binary) << fotomanta::bench::PhotoJpeg(256 * 1024);
    ItemShop shop(picture, work.Path());
    if (!shop.Ready())
        Fail(("nginx did not start: " + shop.ErrorLog()).c_str());
    const auto pageOf = [&](int round) {
        return shop.SavedPage("item" + std::to_string(round), kGallery, kOptions, kDescription);
    };
    return Previews(cli, AccessOf(shop), rounds, work.Path(), pageOf, &shop);
}

// The rounds against a shop of the caller's, one a saved page listed in `pagesFile`.
int PreviewsAt(const std::string& cli, const fs::path& authority, const fs::path& pagesFile,
               const std::vector<std::string>& resolveArguments) {
    ShopAccess access{authority, {}, {}};
    for (const std::string& text : resolveArguments) {
        fotomanta::ResolveEntry entry;
        if (!fotomanta::ParseResolveArgument(text, entry).empty())
            Fail("a resolve entry is not HOST:PORT:ADDRESS");
        access.resolve.push_back(entry);
        access.resolveArguments.insert(access.resolveArguments.end(), {"--resolve", text});
    }
    std::vector<fs::path> pages;
    std::ifstream list(pagesFile);
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            pages.emplace_back(line);
    if (pages.size() < 2)
        Fail("the pages file lists fewer than two pages");
    TempDir work;
    return Previews(
        cli, access, static_cast<int>(pages.size()) - 1, work.Path(),
        [&](int round) { return pages[static_cast<std::size_t>(round)]; }, nullptr);
}

// True when the window lists `pages` pages, has read them all and shows every preview of each.
bool DropSettled(const GalleryWindow& window, int pages) {
    const QListWidget& rows = *window.Pages()->List();
    if (window.Busy() || window.Previewing() || rows.count() != pages)
        return false;
    for (int row = 0; row < rows.count(); ++row) {
        const GalleryModel* model = window.ModelOf(rows.item(row)->data(Qt::UserRole).toULongLong());
        if (model == nullptr || !AllPreviewsShown(*model))
            return false;
    }
    return true;
}

int Drop(int pages) {
    TempDir work;
    const fs::path picture = work.Path() / "picture.jpg";
    std::ofstream(picture, std::ios::binary) << fotomanta::bench::PhotoJpeg(256 * 1024);
    ItemShop shop(picture, work.Path());
    if (!shop.Ready())
        Fail("nginx did not start");
    QList<QUrl> dropped;
    for (int page = 1; page <= pages; ++page)
        dropped.push_back(QUrl::fromLocalFile(QString::fromStdString(
            shop.SavedPage("item" + std::to_string(page), kGallery, kOptions, kDescription).string())));
    std::unique_ptr<GalleryWindow> window = ShopWindow(AccessOf(shop));
    QMimeData mime;
    mime.setUrls(dropped);
    ProbeTimer probe;
    QElapsedTimer clock;
    probe.Start();
    clock.start();
    // As the desktop's drag does: over the grid, then the drop.
    QWidget* target = window->Grid()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    if (!drop.isAccepted())
        Fail("the drop was refused");
    if (!RunUntil([&] { return DropSettled(*window, pages); }))
        Fail("the dropped pages were not all read and previewed");
    QApplication::processEvents();
    const double seconds = Seconds(clock);
    std::printf("longest_gap_ms %.1f\nseconds %.3f\n", probe.StopMs(), seconds);
    return 0;
}

int Memory(const std::string& what, const fs::path& picture) {
    TempDir work;
    ItemShop shop(picture, work.Path());
    if (!shop.Ready())
        Fail("nginx did not start");
    const fs::path page = shop.SavedPage("big", kGallery, kOptions, kDescription);
    const fs::path saveFolder = work.Path() / "save";
    fs::create_directories(saveFolder);
    std::unique_ptr<GalleryWindow> window = ShopWindow(AccessOf(shop));
    window->SaveFolderField()->setText(QString::fromStdString(saveFolder.string()));
    qint64 previewBytes = 0;
    if (what != "empty") {
        OpenAndPreview(*window, page);
        if (what == "run")
            DownloadAll(*window);
        previewBytes = PreviewBytes(*window->Model());
    }
    std::printf("picture_kib %ju\npreview_kib %lld\npeak_kib %ld\n",
                static_cast<std::uintmax_t>(fs::file_size(picture) / 1024),
                static_cast<long long>(previewBytes / 1024), PeakKib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the window program starts.
    fotomanta::FixAllocatorThreshold();
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("previews"))
        return PreviewsOfOwnShop(arguments[2].toStdString(), arguments[3].toInt());
    if (arguments.size() >= 5 && arguments[1] == QStringLiteral("previews-at")) {
        std::vector<std::string> resolve;
        for (qsizetype i = 5; i < arguments.size(); ++i)
            resolve.push_back(arguments[i].toStdString());
        return PreviewsAt(arguments[2].toStdString(), arguments[3].toStdString(), arguments[4].toStdString(),
                          resolve);
    }
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("drop"))
        return Drop(arguments[2].toInt());
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("memory"))
        return Memory(arguments[2].toStdString(), arguments[3].toStdString());
    std::fprintf(stderr,
                 "usage: gallery_item_bench previews CLI ROUNDS | previews-at CLI CA PAGES_FILE "
                 "HOST:PORT:ADDRESS... | "
                 "drop PAGES | memory empty|previews|run FILE\n");
    return 2;
}
