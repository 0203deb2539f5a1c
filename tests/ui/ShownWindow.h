#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "support/RunSite.h"
#include "support/TempDir.h"
#include "ui/TForm1.h"

namespace fotomanta::test {

// Shows `window` and waits until it is the active one, as it is while a person works it.
inline ::testing::AssertionResult ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return ::testing::AssertionFailure() << "the window did not become active";
    return ::testing::AssertionSuccess();
}

// A shown main window whose address names the scripted shop's item page and whose save folder is
// a fresh temporary folder.
class ShopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ShowActive(form));
        form.Edit1->setText(QString::fromStdString(site.ItemPage()));
        form.Edit2->setText(QString::fromStdString(saveFolder.Path().string()));
    }

    RunSite site;
    TempDir saveFolder;
    TForm1 form;
};

}  // namespace fotomanta::test
