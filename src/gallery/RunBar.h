#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace fotomanta {

// The window's bottom bar: the save folder and its Change… button, the bar that counts the
// pictures, Download, Cancel and Open folder.
class RunBar : public QWidget {
    Q_OBJECT

public:
    explicit RunBar(QWidget* parent);

    // The save folder as typed, without blanks at either end.
    QString SaveFolder() const;
    // Shows `folder` as the save folder.
    void SetSaveFolder(const QString& folder);
    // Counts `done` of `total` pictures (an empty bar for none).
    void SetCount(int done, int total);
    // Enables each control as the window's state allows.
    void Enable(bool folderChangeable, bool downloadable, bool cancellable, bool openable);

    // The controls, for the frame's tab order and the tests.
    QLineEdit* SaveFolderField() const { return m_saveFolder; }
    QPushButton* ChangeButton() const { return m_change; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* DownloadButton() const { return m_download; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* OpenFolderButton() const { return m_openFolder; }

signals:
    // Change… was pressed.
    void ChangePressed();
    // Download was pressed.
    void DownloadPressed();
    // Cancel was pressed.
    void CancelPressed();
    // Open folder was pressed.
    void OpenFolderPressed();

private:
    QLabel* m_saveFolderLabel;
    QLineEdit* m_saveFolder;
    QPushButton* m_change;
    QProgressBar* m_progress;
    QPushButton* m_download;
    QPushButton* m_cancel;
    QPushButton* m_openFolder;
};

}  // namespace fotomanta
