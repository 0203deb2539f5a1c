#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>
#include <optional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace fotomanta {

// The folder picker: a prompt above a tree of the file system's folders, from its top, with OK
// and Cancel. Only folders are listed, none can be made here, and nothing is selected when it
// opens, so every choice starts from the same place.
class FolderDialog : public QDialog {
    Q_OBJECT

public:
    FolderDialog(const QString& prompt, QWidget* parent);

    // Shows the dialog modal for the whole application, centred on the screen nearest `near`;
    // gives the chosen folder's full path, or nothing when the user cancels or closes it.
    static std::optional<QString> Choose(const QString& prompt, QWidget* near);

    // The full path of the selected folder; empty while none is selected.
    QString SelectedFolder() const;
    // Selects `folder` in the tree, as a click on it would; false when the tree has no such folder.
    bool Select(const QString& folder);
    // The prompt shown above the tree.
    QString Prompt() const;

private:
    void CentreOnScreenNearest(const QWidget* near);
    // Scrolls the tree so that the children of the opened `folder` are in view.
    void ShowChildren(const QModelIndex& folder);
    void UpdateOkButton();

    QLabel* m_prompt;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QDialogButtonBox* m_buttons;
    // The folder opened last, whose children are shown once they are read.
    QPersistentModelIndex m_opened;
};

}  // namespace fotomanta
