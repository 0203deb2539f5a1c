/*
 * Asks the user for a folder, unless SetNextAnswer has left an answer, which the next Choose uses
 * up.
 */
#include "gallery/SaveFolderDialog.h"

#include <QFileDialog>

namespace fotomanta {

// Kept apart from the answer because an empty answer is valid too: it stands for a cancelled
// dialog.
bool SaveFolderDialog::s_hasNext = false;
std::optional<QString> SaveFolderDialog::s_next;

std::optional<QString> SaveFolderDialog::Choose(QWidget* parent, const QString& folder) {
    if (s_hasNext) {
        s_hasNext = false;
        return std::exchange(s_next, std::nullopt);
    }
    const QString chosen = QFileDialog::getExistingDirectory(parent, tr("Save the pictures in"), folder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void SaveFolderDialog::SetNextAnswer(std::optional<QString> folder) {
    s_hasNext = true;
    s_next = std::move(folder);
}

}  // namespace fotomanta
