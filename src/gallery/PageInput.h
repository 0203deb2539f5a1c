#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QMimeData;

namespace fotomanta {

// The page a user means by what they typed, passed on the command line or dropped: a local
// file becomes its path, anything else the address as Qt reads user input (a bare host name
// gets http://). A text relative to `workingFolder` names a file there when one exists, or
// always with `assumeFile` (a command line's argument). Empty for a text of blanks.
QString PageFromUserText(const QString& text, const QString& workingFolder = {}, bool assumeFile = false);

// The pages of a text of several lines, one a line, as PageFromUserText reads each; blank lines
// are left out.
QStringList PagesFromUserText(const QString& text);

// The pages that a drop carries: its addresses (a file manager's drop gives both addresses and
// text; the addresses say it exactly), else the lines of its text as a user would type them.
QStringList PagesFromMimeData(const QMimeData& data);

// The page that a drop carries: its first address (a file manager's drop gives both addresses
// and text; the addresses say it exactly), else its text as a user would type it. Nothing when
// the drop carries neither.
std::optional<QString> PageFromMimeData(const QMimeData& data);

}  // namespace fotomanta
