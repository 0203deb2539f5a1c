/*
 * Answers a request for page files from a one-time answer held in static members, or else from
 * Qt's open dialog.
 */
#include "gallery/PageFileDialog.h"

#include <QFileDialog>

namespace fotomanta {

bool PageFileDialog::s_hasNext = false;
QStringList PageFileDialog::s_next;

QStringList PageFileDialog::Choose(QWidget* parent, const QString& folder) {
    // A separate flag is needed because an empty list is itself an answer: a cancelled dialog.
    if (s_hasNext) {
        s_hasNext = false;
        return std::exchange(s_next, {});
    }
    return QFileDialog::getOpenFileNames(
        parent, tr("Open saved page"), folder,
        tr("Saved web pages (*.html *.htm)") + QStringLiteral(";;") + tr("All files (*)"));
}

void PageFileDialog::SetNextAnswer(QStringList paths) {
    s_hasNext = true;
    s_next = std::move(paths);
}

}  // namespace fotomanta
