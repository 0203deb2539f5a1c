#pragma once

#include <QWidget>
#include <functional>

#include "run/Button1Click.h"
#include "run/RunWindow.h"
#include "web/HttpClient.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fotomanta {

class LinkListBox;
class ProgressBar;

// The main window: the item page address, the save folder and its picker, the start button, the
// progress bar, a fixed hint and the release notes. A press of the start button is the download
// run, performed inside the click on this thread; the window owns the one HTTP client, so its
// cookies and kept connection carry over from run to run.
class TForm1 : public QWidget, public RunWindow {
    Q_OBJECT

public:
    // What runs once all controls exist, before the window is first shown.
    using CreateHandler = std::function<void(TForm1&)>;

    // Builds the window and runs `onCreate` (FormCreate unless a test says otherwise); a failure
    // there is shown by the failure display and the window is built all the same.
    explicit TForm1(CreateHandler onCreate = &TForm1::RunFormCreate);
    ~TForm1() override;

    // Puts the default save folder into the save folder field.
    void FormCreate();
    // Lets the user pick the save folder; a cancelled choice keeps the field as it is.
    void SpeedButton1Click();
    // The download run of one press of the start button; its failures go on to the caller.
    void Button1Click();

    // What the runs of this window may be given besides the window (a test's clock or opener).
    void SetRunOptions(RunOptions options) { m_runOptions = std::move(options); }

    // RunWindow: what the download run reads from and drives in the window.
    std::u16string AddressText() override;
    std::u16string SaveFolderText() override;
    ImageLinkList& LinkList() override;
    void SetProgressPosition(std::int32_t position) override;
    std::int32_t ProgressPosition() override;
    void SetProgressMax(std::int32_t max) override;
    void FocusAddress() override;
    int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags) override;
    void* OwnerHandle() override;
    HttpClient& Http() override;

    // The components, in the order of the window's design.
    QPushButton* Button1;
    QLineEdit* Edit1;
    HttpClient IdHTTP1;
    QLineEdit* Edit2;
    QPushButton* SpeedButton1;
    LinkListBox* ListBox1;
    QLabel* Label1;
    QLabel* Label2;
    ProgressBar* ProgressBar2;
    QLabel* Label3;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    QPlainTextEdit* Memo1;

private:
    static void RunFormCreate(TForm1& form) { form.FormCreate(); }
    void CreateControls();
    void SetTabOrder();

    RunOptions m_runOptions;
};

}  // namespace fotomanta
