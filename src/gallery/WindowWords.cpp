/*
 * Builds the translated texts of the gallery window's message. One Found takes a read page, counts
 * its three groups of pictures and leaves the wording to the other Found, then adds a line about
 * the video. Ended turns a finished run into a message and its details, and FirstSentence shortens
 * a longer text to fit a list row. The functions are static and keep no state, so the result
 * depends on the arguments and the installed translation.
 */
#include "gallery/WindowWords.h"

#include "extract/ItemPage.h"
#include "gallery/PlainWords.h"
#include "run/ItemRun.h"
#include "ui/QtText.h"

namespace fotomanta {

QString WindowWords::Found(const ItemPage& item, bool descriptionFailed) {
    QString words =
        Found(static_cast<qsizetype>(item.gallery.size()), static_cast<qsizetype>(item.options.size()),
              static_cast<qsizetype>(item.description.size()), descriptionFailed);
    if (!item.video.empty())
        //: Said when the page names the item's video; %1 is the video's file name.
        words += QLatin1Char('\n') + tr("The gallery's last tile is the item's video, saved as %1.")
                                         .arg(ToQString(std::u16string(kVideoFileName)));
    return words;
}

QString WindowWords::Found(qsizetype gallery, qsizetype options, qsizetype description,
                           bool descriptionFailed) {
    QString words;
    // The short text serves gallery-only pages. One other picture is enough for the long one: with
    // 12, 0 and 3 it also names the 0 options.
    if (options == 0 && description == 0)
        words = tr("Pictures found: %1. Untick those you do not want, then press Download.").arg(gallery);
    else
        words = tr("Pictures found: %1 in the gallery, %2 of the item's options and %3 of its description; "
                   "\"Option pictures\" and \"Description pictures\" show them. Untick those you do not "
                   "want, then press Download.")
                    .arg(gallery)
                    .arg(options)
                    .arg(description);
    if (descriptionFailed)
        words += QLatin1Char('\n') + tr("The pictures of the item's description could not be had.");
    return words;
}

WindowWords::RunEnd WindowWords::Ended(const GalleryRunEnd& end, int total, const QString& folder,
                                       const QStringList& failures) {
    const QString failure = ToQString(end.failure);
    // Tested before the cancelled flag and the failed count, so a run that broke off is not
    // reported as stopped or done.
    if (!failure.isEmpty()) {
        QString words = PlainWords::For(PlainWords::Subject::Run, failure);
        if (!folder.isEmpty())
            words += QLatin1Char('\n') +
                     tr("Pictures saved before that: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder);
        // The plain words go to the message, while the failure's own text is kept as the details.
        return {words, failure};
    }
    if (end.cancelled) {
        // An empty folder means that no run folder was made, so there is no place or count to
        // name.
        if (folder.isEmpty())
            return {tr("Stopped before any picture was saved."), {}};
        return {tr("Stopped. Pictures saved: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder), {}};
    }
    if (end.failed == 0)
        return {tr("Done. Pictures saved: %1 of %2, in %3.").arg(end.saved).arg(total).arg(folder), {}};
    return {tr("Done. Pictures saved: %1 of %2, in %3. Failed: %4; their tiles say why.")
                .arg(end.saved)
                .arg(total)
                .arg(folder)
                .arg(end.failed),
            failures.join(QLatin1Char('\n'))};
}

QString WindowWords::FirstSentence(const QString& words) {
    for (int at = 0; at < words.size(); ++at) {
        const QChar c = words[at];
        // This full stop ends a sentence wherever it stands, as text that uses it puts no space
        // after it.
        if (c == QChar(0x3002))  // 。
            return words.left(at + 1);
        // A dot counts only at the end or before white space, so dots inside names and numbers are
        // passed over: "a.jpg failed. Retry" gives "a.jpg failed."
        if (c == QLatin1Char('.') && (at + 1 == words.size() || words[at + 1].isSpace()))
            return words.left(at + 1);
    }
    // Without a sentence end the whole text is returned; empty input stays empty.
    return words;
}

}  // namespace fotomanta
