/*
 * Turns a technical failure message into one translated sentence by trying known patterns in a
 * fixed order; the first that fits decides. Messages that carry a host name or an error number are
 * mostly tried first, and loose single words such as "closed" or "empty" come later, because they
 * could also occur in a more telling message. What nothing recognises ends in a general sentence
 * chosen by the subject. The function keeps no state apart from its compiled patterns, so a new
 * case needs only the right place in the order.
 */
#include "gallery/PlainWords.h"

#include <QRegularExpression>

namespace fotomanta {
namespace {

// Gives an empty string when the pattern does not match, which callers take as "not this kind of
// message".
QString Captured(const QString& message, const QRegularExpression& pattern, int group = 1) {
    const QRegularExpressionMatch match = pattern.match(message);
    return match.hasMatch() ? match.captured(group) : QString();
}

}  // namespace

QString PlainWords::For(Subject subject, const QString& message) {
    // The patterns are static, so they are compiled on the first call and then reused.
    static const QRegularExpression noGallery(QStringLiteral("no item gallery found"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The host is matched as briefly as possible so that a colon after it stays out: "certificate
    // of host1: has expired" gives "host1" and "has expired".
    static const QRegularExpression certificate(QStringLiteral("certificate of (\\S+?):? (.*)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tls(QStringLiteral("TLS (?:connection|handshake) with (\\S+) failed"));
    // Takes the three digits after the protocol version: "HTTP/1.1 404 Not Found" gives "404".
    static const QRegularExpression status(QStringLiteral("HTTP/\\d\\.\\d (\\d{3})"));
    static const QRegularExpression socketError(QStringLiteral("Socket Error # (\\d+)"));
    static const QRegularExpression ioError(QStringLiteral("I/O error (\\d+)"));

    if (message.contains(QStringLiteral("is the shop's sign-in page")))
        return tr(
            "This is the shop's sign-in page, not an item page. Sign in in the browser, open the item, "
            "save it again and open the saved page.");

    if (noGallery.match(message).hasMatch())
        return tr(
            "This page shows no item gallery. Open the item's own page (not a search or shop "
            "page), or save it from the browser once it has loaded, and try again.");

    // Tried before the general TLS failure below, so that a message holding both gets the more
    // exact reason.
    if (const QRegularExpressionMatch match = certificate.match(message); match.hasMatch()) {
        const QString host = match.captured(1);
        const QString reason = match.captured(2);
        if (reason.contains(QStringLiteral("expired"), Qt::CaseInsensitive))
            return tr("The secure connection to %1 was refused: its certificate has expired.").arg(host);
        if (reason.contains(QStringLiteral("another host"), Qt::CaseInsensitive) ||
            reason.contains(QStringLiteral("does not match"), Qt::CaseInsensitive) ||
            reason.contains(QStringLiteral("mismatch"), Qt::CaseInsensitive))
            return tr("The secure connection to %1 was refused: its certificate belongs to another site.")
                .arg(host);
        // Any other reason ends here, so a certificate message never falls through to the later
        // tests.
        return tr("The secure connection to %1 was refused: its certificate is not trusted.").arg(host);
    }

    if (const QString host = Captured(message, tls); !host.isEmpty())
        return tr("The secure connection to %1 failed.").arg(host);
    if (message.contains(QStringLiteral("certificate authority file"), Qt::CaseInsensitive))
        return tr("The extra certificate authority given to the program could not be used.");

    // The codes stay text: they are only compared and put into the sentence, never calculated
    // with.
    if (const QString code = Captured(message, status); !code.isEmpty()) {
        // Apart from the general sentences at the end, this is the one place where the subject
        // changes the wording.
        if (code == QStringLiteral("404") || code == QStringLiteral("410"))
            return subject == Subject::Picture ? tr("The server has no such picture (error %1).").arg(code)
                                               : tr("The server has no such page (error %1).").arg(code);
        if (code == QStringLiteral("401") || code == QStringLiteral("403"))
            return tr("The server refused access (error %1). For a page that needs a login, save it "
                      "from the browser and open the saved page.")
                .arg(code);
        // Covers the whole range of server errors by its first digit, so 500 and 503 read alike
        // but keep their number.
        if (code.startsWith(QLatin1Char('5')))
            return tr("The server had a problem (error %1). Try again later.").arg(code);
        // What is left, such as 429, is still reported with its number.
        return tr("The server answered with error %1.").arg(code);
    }

    // These are Windows socket error numbers; the three that concern looking up a name share one
    // sentence.
    if (const QString code = Captured(message, socketError); !code.isEmpty()) {
        if (code == QStringLiteral("11001") || code == QStringLiteral("11004") ||
            code == QStringLiteral("11002"))
            return tr("The server's name could not be found. Check the address and the network connection.");
        if (code == QStringLiteral("10061"))
            return tr("The server could not be reached: it refused the connection.");
        if (code == QStringLiteral("10060"))
            return tr("The server could not be reached in time.");
        // A number not listed, such as 10054, stops here, so the text after it is not searched for
        // "closed" below.
        return tr("The connection to the server failed.");
    }
    // Looks for a plain word, and so comes after the numbered errors, which say more.
    if (message.contains(QStringLiteral("Connection Closed Gracefully"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("closed"), Qt::CaseInsensitive))
        return tr("The server ended the connection before everything had arrived.");

    // The numbers are Windows error codes, read here as failures to make the pictures' folder; one
    // not listed gets the general sentence about it.
    if (const QString code = Captured(message, ioError); !code.isEmpty()) {
        if (code == QStringLiteral("183"))
            return tr("A folder of that name is already in the save folder. Wait a second and try again.");
        if (code == QStringLiteral("3"))
            return tr("The save folder does not exist. Choose another one.");
        if (code == QStringLiteral("5"))
            return tr("The save folder may not be written to. Choose another one.");
        return tr("The pictures' folder could not be made in the save folder.");
    }
    // Must stand at the start of the message, unlike the other phrases, which may be anywhere in
    // it.
    if (message.startsWith(QStringLiteral("Cannot create file"), Qt::CaseInsensitive))
        return tr("A picture's file could not be made in the save folder.");
    if (message.contains(QStringLiteral("Stream write error"), Qt::CaseInsensitive))
        return tr("A picture could not be written whole: the disk may be full.");
    if (message.contains(QStringLiteral("Out of memory"), Qt::CaseInsensitive))
        return tr("There was not enough memory.");

    // What the page's own reading says when it cannot take what it was given.
    if (message.contains(QStringLiteral("does not exist"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("No such file"), Qt::CaseInsensitive))
        return tr("There is no such file.");
    // Both parts are needed, as "folder" alone would also catch other complaints. A folder that
    // "does not exist" has already been answered above.
    if (message.contains(QStringLiteral("folder"), Qt::CaseInsensitive) &&
        message.contains(QStringLiteral("is a"), Qt::CaseInsensitive))
        return tr("That is a folder, not a saved page.");
    if (message.contains(QStringLiteral("scheme"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("Unknown Protocol"), Qt::CaseInsensitive))
        return tr("Only web addresses (http:// or https://) and pages saved from a browser can be opened.");
    if (message.contains(QStringLiteral("cannot be read"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("cannot read"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("Permission denied"), Qt::CaseInsensitive))
        return tr("The saved page could not be read.");
    // "empty" is a common word, so this test stands near the end, where the more exact messages
    // have already been taken.
    if (message.contains(QStringLiteral("not HTML"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("empty"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("too large"), Qt::CaseInsensitive))
        return tr("That file is no saved web page that can be read.");
    if (message.contains(QStringLiteral("no picture"), Qt::CaseInsensitive) ||
        message.contains(QStringLiteral("not a picture"), Qt::CaseInsensitive))
        return tr("The server sent something that is no picture.");

    switch (subject) {
        case Subject::Page:
            return tr("The page could not be loaded.");
        case Subject::Picture:
            return tr("The picture could not be saved.");
        case Subject::Run:
            // A run has no sentence of its own here and takes the one after the switch.
            break;
    }
    return tr("The download could not go on.");
}

}  // namespace fotomanta
