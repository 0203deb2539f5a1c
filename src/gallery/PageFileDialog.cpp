#include "gallery/PageFileDialog.h"

#include <QFileDialog>

namespace fotomanta {

bool PageFileDialog::s_hasNext = false;
std::optional<QString> PageFileDialog::s_next;

std::optional<QString> PageFileDialog::Choose(QWidget* parent, const QString& folder) {
    if (s_hasNext) {
        s_hasNext = false;
        return std::exchange(s_next, std::nullopt);
    }
    const QString path = QFileDialog::getOpenFileName(
        parent, tr("Open saved page"), folder,
        tr("Saved web pages (*.html *.htm)") + QStringLiteral(";;") + tr("All files (*)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void PageFileDialog::SetNextAnswer(std::optional<QString> path) {
    s_hasNext = true;
    s_next = std::move(path);
}

}  // namespace fotomanta
