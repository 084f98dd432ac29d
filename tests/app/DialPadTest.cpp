// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/DialPad.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// A dial pad in an active window, and what it dials.
class DialPadBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    DialPad* pad = new DialPad(&window);
    QSignalSpy dialled{pad, &DialPad::dialRequested};
};

// A number dialled before must not complete a shorter one being typed: "87" dials 87, not 876.
TEST_F(DialPadBox, TypedNumberIsNotCompletedFromTheHistory)
{
    auto* box = pad->findChild<QComboBox*>("cbNumber");
    for (const char* number : {"876", "87"}) {
        pad->popUp(); // focuses the number box, where inline completion would act
        QTest::keyClicks(box->lineEdit(), number);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled.at(1).at(0).toString(), "87");
    EXPECT_EQ(box->count(), 2); // both kept in the drop-down history
}

// Digits clicked with the mouse leave the keys in the number box: Return dials.
TEST_F(DialPadBox, ReturnDialsAfterClickedDigits)
{
    pad->popUp();
    for (const char* key : {"bt8", "bt8", "bt6"})
        QTest::mouseClick(pad->findChild<QAbstractButton*>(key), Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled.at(0).at(0).toString(), "886");

    // Return with the dial button focused dials too.
    pad->popUp();
    QTest::keyClicks(pad->findChild<QComboBox*>("cbNumber")->lineEdit(), "12345");
    auto* dial = pad->findChild<QAbstractButton*>("btDial");
    dial->setFocus();
    QTest::keyClick(dial, Qt::Key_Return);
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled.at(1).at(0).toString(), "12345");
}
