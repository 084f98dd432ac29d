// SPDX-License-Identifier: GPL-3.0-or-later
// "手机设置": edit copies written only on "确定", all keys at once, through the GBK INI file.
#include "common/IniFile.h"
#include "common/TextCodec.h"
#include "common/ui/Prompter.h"
#include "sms/SmsConfig.h"
#include "sms/ui/TFrmSmsCfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SmsSettingsWindowTest : public ::testing::Test
{
protected:
    // The file is seeded as GBK with a leading comment, a queue folder, special costs, the unknown
    // key MyOwnKey, a PIN on modem1, modem2 on the same port com1: and an unrelated [other]
    // section. Group and others are given read access so that saving must remove it.
    SmsSettingsWindowTest()
    {
        const TextCodec::EncodeResult text = TextCodec::encodeGbk(QStringLiteral(
            "; "
            "手机短信设置\r\n[general]\r\nsenddir=/srv/队列/"
            "\r\nSpecialSMSNumber1=10086\r\nSpecialSMSCost1=0.1\r\n"
            "SpecialSMSNumber2=10010\r\nSpecialSMSCost2=0.2\r\nOtherSMSCost=0.15\r\nMyOwnKey=保留\r\n"
            "[modem1]\r\nSend=1\r\nPort=com1:\r\nConnection=at115200\r\nPIN=1234\r\nGammuLogLevel="
            "textalldate\r\n"
            "[modem2]\r\nPort=com1:\r\n[other]\r\nx=1\r\n"));
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.bytes);
        f.close();
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
        ini.load();
    }
    // The ini member is initialised from path(), which needs dir, and dir is declared first.
    QString path() const { return dir.path() + QStringLiteral("/Quorvel.ini"); }
    template <typename T> T* find(TFrmSmsCfg& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    void typePin(TFrmSmsCfg& w, const QString& pin)
    {
        auto* box = find<QLineEdit>(w, "edPin");
        box->selectAll();
        // The Latin-1 and UTF-8 bytes agree only for ASCII text, so only then are real keystrokes
        // simulated.
        if (pin.toLatin1() == pin.toUtf8()) {
            QTest::keyClicks(box, pin);
            return;
        }
        // Keys beyond ASCII cannot be simulated; this is what typing them does.
        box->setText(pin);
        // textEdited is emitted by hand because setText does not emit it.
        emit box->textEdited(pin);
    }

    QTemporaryDir dir;
    IniFile ini{path()};
    ScopedScriptedPrompter prompter;
};

TEST_F(SmsSettingsWindowTest, ConfirmWritesEveryKeyAtOnceAndKeepsTheRest)
{
    TFrmSmsCfg window(ini, dir.path() + QLatin1Char('/'));
    // The stored "at115200" and "com1:" are shown under their display names.
    EXPECT_EQ(find<QComboBox>(window, "cbConnection")->currentText(), "AT device (115200)");
    EXPECT_EQ(find<QComboBox>(window, "cbPort")->currentText(), "COM1:");
    // The stored PIN is not shown.
    EXPECT_TRUE(find<QLineEdit>(window, "edPin")->text().isEmpty());
    EXPECT_EQ(find<QLineEdit>(window, "edPin")->placeholderText(), "已设置");

    // Page 0 edits modem 1, page 1 modem 2 and page 2 the general settings.
    find<QComboBox>(window, "cbPort")->setCurrentText("/dev/quorvel-no-such-port");
    find<QCheckBox>(window, "ckReceive")->setChecked(true);
    window.showPage(1);
    find<QCheckBox>(window, "ckSend")->setChecked(true);
    find<QComboBox>(window, "cbPort")->setCurrentText("COM4:");
    window.showPage(2);
    find<QSpinBox>(window, "seRetries")->setValue(5);
    // Nothing is written before "确定".
    EXPECT_EQ(IniFile(path()).readString("modem1", "Port"), "com1:");

    // The one prompt warns about the port that does not exist and is answered Yes.
    prompter.answers = {true}; // a port that does not exist here: save anyway
    ASSERT_TRUE(window.confirm()) << prompter.shown.join("|").toStdString();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown.at(0).contains("手机1的串口“/dev/quorvel-no-such-port”在本机上不存在"));

    IniFile after(path());
    EXPECT_EQ(after.readString("modem1", "Port"), "/dev/quorvel-no-such-port");
    EXPECT_TRUE(after.readBool("modem1", "Receive", false));
    // The PIN box was never typed into, so the stored PIN is written back unchanged.
    EXPECT_EQ(after.readString("modem1", "PIN"), "1234"); // untouched box: kept
    EXPECT_EQ(after.readString("modem1", "GammuLogLevel"), "textalldate");
    // "COM4:" as chosen is stored in lower case.
    EXPECT_EQ(after.readString("modem2", "Port"), "com4:");
    EXPECT_EQ(after.readString("general", "SMSSendingRetries"), "5");
    EXPECT_EQ(after.readString("general", "senddir"), "/srv/队列/");
    EXPECT_EQ(after.readString("general", "MyOwnKey"), "保留");
    // Keys the window does not edit, the [other] section and the leading comment all survive the
    // save.
    EXPECT_EQ(after.readString("general", "SpecialSMSCost2"), "0.2");
    EXPECT_EQ(after.readString("other", "x"), "1");
    QFile raw(path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.startsWith(TextCodec::encodeGbk("; 手机短信设置").bytes)); // GBK, comment kept
    // The mask 0x0077 covers the group and other bits, so after the save only the owner keeps
    // access.
    EXPECT_EQ(QFile::permissions(path()) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    // No file named with the ".new" suffix is left beside the INI file after saving.
    EXPECT_FALSE(QFile::exists(path() + ".new"));
}

TEST_F(SmsSettingsWindowTest, RefusedInputNamesTheFieldAndWritesNothing)
{
    TFrmSmsCfg window(ini, dir.path() + QLatin1Char('/'));
    const QByteArray before = [&] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const auto unchanged = [&] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll() == before;
    };
    // A PIN that is too short, one with a letter and one in full-width digits are each refused,
    // with a message naming modem 1's PIN field.
    for (const QString& pin : {QStringLiteral("12"), QStringLiteral("12a4"), QStringLiteral("１２３４")}) {
        // reload discards the previous case's edits before the next PIN is typed.
        window.reload();
        typePin(window, pin);
        prompter.shown.clear();
        EXPECT_FALSE(window.confirm()) << pin.toStdString();
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_TRUE(prompter.shown.at(0).startsWith("手机1的“手机PIN码”"))
            << prompter.shown.at(0).toStdString();
        EXPECT_TRUE(unchanged());
    }

    // Both modems on one port: asked, and No keeps the window open. Slot 2 switched off: not asked.
    window.reload();
    window.showPage(1);
    find<QCheckBox>(window, "ckSend")->setChecked(true);
    prompter.shown.clear();
    prompter.answers = {false};
    EXPECT_FALSE(window.confirm());
    EXPECT_EQ(prompter.shown, QStringList{"当前串口设置给其他串口设置一样，是否继续 ?"});
    EXPECT_TRUE(unchanged());
    find<QCheckBox>(window, "ckSend")->setChecked(false);
    // With modem 2's sending off again, the edit copy has no port conflict.
    EXPECT_FALSE(SmsConfigFile::portConflict(window.editCopy()));

    // An invalid stored cost blocks until the file is corrected.
    IniFile(path()).writeString("general", "SpecialSMSCost1", "abc");
    window.reload();
    prompter.shown.clear();
    EXPECT_FALSE(window.confirm());
    EXPECT_EQ(prompter.shown, QStringList{"abc SMS cost is not valid"});
}

TEST_F(SmsSettingsWindowTest, CancelForgetsAndTypingReplacesThePin)
{
    TFrmSmsCfg window(ini, dir.path() + QLatin1Char('/'));
    typePin(window, "5678");
    // The typed PIN reaches the edit copy before any confirm.
    EXPECT_EQ(window.editCopy().modems.at(0).pin, "5678");
    // reject drops the edit copy, and reload reads the stored PIN 1234 back from the file.
    window.reject();
    window.reload();
    EXPECT_EQ(window.editCopy().modems.at(0).pin, "1234");
    EXPECT_TRUE(find<QLineEdit>(window, "edPin")->text().isEmpty());

    // Infrared: no port, and the stored one stays.
    find<QComboBox>(window, "cbConnection")->setCurrentText("Nokia device (Infrared)");
    EXPECT_FALSE(find<QComboBox>(window, "cbPort")->isEnabled());
    window.showPage(1);
    find<QComboBox>(window, "cbConnection")->setCurrentText("Nokia device (BlueTooth)");
    window.showPage(0);
    typePin(window, "5678");
    // Two prompts are both answered Yes so that the save goes through.
    prompter.answers = {true, true};
    ASSERT_TRUE(window.confirm()) << prompter.shown.join("|").toStdString();
    IniFile after(path());
    // The display names are stored as irdaphonet and bluephonet.
    EXPECT_EQ(after.readString("modem1", "Connection"), "irdaphonet");
    EXPECT_EQ(after.readString("modem1", "Port"), "com1:");
    EXPECT_EQ(after.readString("modem1", "PIN"), "5678");
    EXPECT_EQ(after.readString("modem2", "Connection"), "bluephonet");
    // After saving the window still does not show it.
    window.reload();
    EXPECT_TRUE(find<QLineEdit>(window, "edPin")->text().isEmpty());
    EXPECT_EQ(find<QLineEdit>(window, "edPin")->placeholderText(), "已设置");
}

} // namespace
