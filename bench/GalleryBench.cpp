// The gallery window at work, measured in one process against nginx on 127.0.0.1
// (bench/gallery-bench.py runs it under Xvfb):
//   gallery_bench run CLI ROUNDS   200 x 256 KiB through the window and through `CLI --gallery`,
//                                  alternating; the longest gap between two turns of a 1 ms probe
//                                  timer on the window's thread during each download; Cancel's
//                                  latency on a slowed server
//   gallery_bench picture FILE BYTES  writes a photograph-like JPEG of at least BYTES to FILE
//   gallery_bench memory empty|run FILE  the peak resident set of an empty shown window, or of a
//                                  window that downloads 200 copies of the picture FILE
// Each prints "name value" lines for the script.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ListedPages.h"
#include "PhotoJpeg.h"
#include "ProbeTimer.h"
#include "TakeTurns.h"
#include "gallery/GalleryModel.h"
#include "gallery/GalleryWindow.h"
#include "support/ChildProcess.h"
#include "support/LoopbackNginx.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using fotomanta::GalleryWindow;
using fotomanta::bench::PhotoJpeg;
using fotomanta::bench::ProbeTimer;
using fotomanta::bench::RemovePages;
using fotomanta::bench::TakeTurns;
using fotomanta::test::LoopbackNginx;
using fotomanta::test::TempDir;

// Ten minutes, the limit for one wait on a window signal or on the command line's process. It
// bounds a hung run and is no part of a result.
constexpr int kPatienceMs = 600'000;

// `count` pictures of `picture`'s bytes under /`folder`/1.jpg … and a saved page that lists them.
fs::path Shop(const LoopbackNginx& nginx, const std::string& folder, const std::string& picture, int count,
              const fs::path& work) {
    // The folder name is also the first part of the URL, so "slow" falls under the rate-limited
    // location that Run configures and "p" does not.
    const fs::path dir = nginx.Root() / folder;
    fs::create_directories(dir);
    std::ofstream(dir / "picture.jpg", std::ios::binary) << picture;
    std::string list;
    for (int i = 1; i <= count; ++i) {
        // One file on disk under many names: 200 links to a 256 KiB picture make 50 MiB of
        // downloads from 200 distinct URLs.
        fs::create_symlink(dir / "picture.jpg", dir / (std::to_string(i) + ".jpg"));
        list +=
            (i > 1 ? ",\"" : "\"") + nginx.HttpUrl("/" + folder + "/" + std::to_string(i) + ".jpg") + "\"";
    }
    const fs::path page = work / (folder + ".html");
    // The unnamed stream is closed at the end of the statement, so the page is completely written
    // before a caller opens it.
    std::ofstream(page) << "<html><script>var g_config = { auctionImages : [" << list
                        << "] };</script></html>\n";
    return page;
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: of four, the third smallest. No samples give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The spy sees only signals sent after it is built, so call this straight after the action, with
// no event processing in between. The wait itself runs the event loop in which the window does its
// work.
bool WaitFor(GalleryWindow& window, void (GalleryWindow::*signal)()) {
    QSignalSpy spy(&window, signal);
    return spy.wait(kPatienceMs);
}

// Times the whole command, from process start to exit, so reading the page is included. The
// window's time in Run starts only once its page is open.
double CliSeconds(const std::string& cli, const fs::path& page, const fs::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    fotomanta::test::ChildProcess child({cli, "--gallery", "-q", page.string(), folder.string()}, {});
    const std::optional<int> status = child.WaitForExit(std::chrono::milliseconds(kPatienceMs));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An exit code can be read only after a normal exit, hence the order of the tests. A failed
    // download ends the benchmark, as its time would distort the median.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::fprintf(stderr, "the command line's download failed\n");
        std::exit(1);
    }
    return seconds;
}

int Run(const std::string& cli, int rounds) {
    TempDir work;
    // The limit holds for each response separately: at 1 MiB/s a 256 KiB picture takes about a
    // quarter of a second, however many are loading. Pictures under /p/ go at full speed.
    LoopbackNginx nginx("    location /slow/ { limit_rate 1m; }\n");
    if (!nginx.Ready()) {
        std::fprintf(stderr, "nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    const std::string picture = PhotoJpeg(256 * 1024);
    const fs::path page = Shop(nginx, "p", picture, 200, work.Path());
    const fs::path slowPage = Shop(nginx, "slow", picture, 200, work.Path());

    GalleryWindow window;
    window.show();
    QApplication::processEvents();
    std::vector<double> windowSeconds, cliSeconds, gaps, cancels;
    // Round 0 is a warm-up whose download times and gaps are dropped: 5 rounds make 6 passes and 5
    // samples for each side.
    for (int round = 0; round <= rounds; ++round) {
        const fs::path folder = work.Path() / ("round" + std::to_string(round));
        fs::create_directories(folder / "window");
        fs::create_directories(folder / "cli");
        const auto throughWindow = [&] {
            window.SaveFolderField()->setText(QString::fromStdString((folder / "window").string()));
            // Pages of the round before, the slow one included, have to go first, or the count
            // checked below would not be exactly 200.
            RemovePages(window);
            window.OpenPage(QString::fromStdString(page.string()));
            if (!WaitFor(window, &GalleryWindow::PageSettled) || window.Model()->Count() != 200)
                std::exit(1);
            // The probe starts before the clock and stops after the clock is read, so it covers
            // the whole download while its own stopping is not timed.
            ProbeTimer probe;
            probe.Start();
            QElapsedTimer clock;
            clock.start();
            window.DownloadButton()->click();
            if (!WaitFor(window, &GalleryWindow::RunSettled))
                std::exit(1);
            const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            const double gap = probe.StopMs();
            if (round > 0) {
                windowSeconds.push_back(seconds);
                gaps.push_back(gap);
            }
        };
        const auto throughCli = [&] {
            const double seconds = CliSeconds(cli, page, folder / "cli");
            if (round > 0)
                cliSeconds.push_back(seconds);
        };
        // Both lambdas refer to this round's folder and save beneath it, so both must have
        // finished before it is removed.
        TakeTurns(round, throughWindow, throughCli);
        fs::remove_all(folder);

        // Cancel while pictures trickle in at 1 MB/s, a quarter of a second each.
        fs::create_directories(folder);
        window.SaveFolderField()->setText(QString::fromStdString(folder.string()));
        RemovePages(window);
        window.OpenPage(QString::fromStdString(slowPage.string()));
        if (!WaitFor(window, &GalleryWindow::PageSettled))
            return 1;
        window.DownloadButton()->click();
        QElapsedTimer waited;
        waited.start();
        // Keeps the window's events running for 600 ms, since a plain sleep would stall its
        // thread. At a quarter of a second a picture, some have arrived by then and many of the
        // 200 are still to come.
        while (waited.elapsed() < 600)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Connected before the clock starts, so that only the click and the wait for the run to
        // end are timed.
        QSignalSpy ended(&window, &GalleryWindow::RunSettled);
        QElapsedTimer clock;
        clock.start();
        window.CancelButton()->click();
        if (!ended.wait(kPatienceMs))
            return 1;
        // Round 0 counts here too, so there is one more sample than for the downloads.
        cancels.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        fs::remove_all(folder);
    }
    // The ratio is taken between the two medians, not round by round: 2.2 s against 2.0 s prints
    // 1.100, and above 1 the window is the slower.
    std::printf("window_seconds %.4f\ncli_seconds %.4f\nratio %.3f\n", Median(windowSeconds),
                Median(cliSeconds), Median(windowSeconds) / Median(cliSeconds));
    std::printf("window_min_max %.4f %.4f\ncli_min_max %.4f %.4f\n",
                *std::min_element(windowSeconds.begin(), windowSeconds.end()),
                *std::max_element(windowSeconds.begin(), windowSeconds.end()),
                *std::min_element(cliSeconds.begin(), cliSeconds.end()),
                *std::max_element(cliSeconds.begin(), cliSeconds.end()));
    // Each sample is already the longest gap of one download, so the median describes a usual
    // round's worst stall and the maximum the worst of all counted rounds.
    std::printf("longest_gap_ms_median %.1f\nlongest_gap_ms_max %.1f\n", Median(gaps),
                *std::max_element(gaps.begin(), gaps.end()));
    std::printf("cancel_ms_median %.1f\ncancel_ms_max %.1f\n", Median(cancels),
                *std::max_element(cancels.begin(), cancels.end()));
    return 0;
}

// Linux gives this in KiB, as a high-water mark that never falls during the process. The empty and
// the downloading window therefore need a process each.
long PeakKib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Server, page and window are set up alike in both modes, so the difference between two peaks
// comes from opening the page and downloading.
int Memory(const std::string& what, const fs::path& picture) {
    TempDir work;
    LoopbackNginx nginx;
    if (!nginx.Ready())
        return 1;
    // The pictures are links to one file: the server reads it, this process never does.
    const fs::path dir = nginx.Root() / "big";
    fs::create_directories(dir);
    std::string list;
    for (int i = 1; i <= 200; ++i) {
        // A relative link target is looked up from the link's own folder, not from the working
        // directory, so the path is made absolute first.
        fs::create_symlink(fs::absolute(picture), dir / (std::to_string(i) + ".jpg"));
        list += (i > 1 ? ",\"" : "\"") + nginx.HttpUrl("/big/" + std::to_string(i) + ".jpg") + "\"";
    }
    const fs::path page = work.Path() / "big.html";
    std::ofstream(page) << "<html><script>var g_config = { auctionImages : [" << list
                        << "] };</script></html>\n";
    const fs::path saveFolder = work.Path() / "save";
    fs::create_directories(saveFolder);

    GalleryWindow window;
    window.SaveFolderField()->setText(QString::fromStdString(saveFolder.string()));
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (what == "run") {
        window.OpenPage(QString::fromStdString(page.string()));
        if (!WaitFor(window, &GalleryWindow::PageSettled) || window.Model()->Count() != 200)
            return 1;
        window.DownloadButton()->click();
        // Run waits for this same signal after Cancel, so it does not prove that anything was
        // saved. The last of the 200 tiles, index 199, is checked as well.
        if (!WaitFor(window, &GalleryWindow::RunSettled) ||
            window.Model()->Tile(199).state != fotomanta::GalleryTile::State::Saved)
            return 1;
    }
    std::printf("picture_kib %ju\npeak_kib %ld\n", static_cast<std::uintmax_t>(fs::file_size(picture) / 1024),
                PeakKib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Built before the arguments are read, because Qt takes out the options it handles itself. The
    // four that remain are the program, the mode and its two operands.
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("run"))
        return Run(arguments[2].toStdString(), arguments[3].toInt());
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("picture")) {
        std::ofstream(arguments[2].toStdString(), std::ios::binary)
            << PhotoJpeg(static_cast<std::size_t>(arguments[3].toLongLong()));
        return 0;
    }
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("memory"))
        return Memory(arguments[2].toStdString(), arguments[3].toStdString());
    std::fprintf(stderr,
                 "usage: gallery_bench run CLI ROUNDS | picture FILE BYTES | memory empty|run FILE\n");
    // Wrong usage returns 2, apart from the 1 of a measurement that failed.
    return 2;
}
