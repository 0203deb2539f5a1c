#include "gallery/PageInput.h"

#include <QDir>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace fotomanta {
namespace {

QString PageFromUrl(const QUrl& url) {
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    return url.toString();
}

}  // namespace

QString PageFromUserText(const QString& text, const QString& workingFolder, bool assumeFile) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url =
        QUrl::fromUserInput(trimmed, workingFolder.isEmpty() ? QDir::currentPath() : workingFolder,
                            assumeFile ? QUrl::AssumeLocalFile : QUrl::DefaultResolution);
    // An address Qt cannot read goes on as typed, so that the run says what is wrong with it.
    if (!url.isValid())
        return trimmed;
    return PageFromUrl(url);
}

QStringList PagesFromUserText(const QString& text) {
    QStringList pages;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString page = PageFromUserText(line);
        if (!page.isEmpty())
            pages.push_back(page);
    }
    return pages;
}

QStringList PagesFromMimeData(const QMimeData& data) {
    QStringList pages;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isValid() && !url.isEmpty())
                pages.push_back(PageFromUrl(url));
        }
    }
    if (pages.isEmpty() && data.hasText())
        pages = PagesFromUserText(data.text());
    return pages;
}

std::optional<QString> PageFromMimeData(const QMimeData& data) {
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isValid() && !url.isEmpty())
                return PageFromUrl(url);
        }
    }
    if (data.hasText()) {
        // A browser's address bar gives one line; a selection may give more, of which the first
        // that holds anything counts.
        for (const QString& line : data.text().split(QLatin1Char('\n'))) {
            const QString page = PageFromUserText(line);
            if (!page.isEmpty())
                return page;
        }
    }
    return std::nullopt;
}

}  // namespace fotomanta
