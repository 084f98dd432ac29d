// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramValues.h"

#include "common/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A ProgramValues that has not loaded anything holds the built-in product name and zero for the
// user and device fields. The missing-conf test below expects the same product name and zeros
// after a failed load, so the two sets of defaults have to stay in step.
TEST(ProgramValues, DefaultsBeforeAnythingIsRead)
{
    const ProgramValues v;
    EXPECT_EQ(v.CurrentUserId, 0);
    EXPECT_EQ(v.ProductName, "Quorvel");
    EXPECT_EQ(v.DeviceSelect, 0);
    EXPECT_EQ(v.DeviceSerial, 0);
}

// The version the program reports (About window, version.txt) is the one the project is
// released as, in three numbers.
TEST(ProgramValues, TheVersionIsTheReleasedOne)
{
    // QUORVEL_SOURCE_DIR is joined to the path by string-literal concatenation, so the build must
    // define it as a quoted path. The test reads the project's own build file, not a copy of it.
    QFile project(QStringLiteral(QUORVEL_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // Only the first three dot-separated numbers after "VERSION" are captured. A project version
    // such as 2.1.0 therefore requires FileVersion to be exactly "2.1.0", with no fourth part and
    // no suffix.
    const auto declared = QRegularExpression(QStringLiteral(R"(project\(Quorvel VERSION ([0-9]+\.[0-9]+\.[0-9]+))"))
                              .match(QString::fromUtf8(project.readAll()));
    ASSERT_TRUE(declared.hasMatch());
    EXPECT_EQ(ProgramValues().FileVersion, declared.captured(1));
}

TEST(ProgramValues, LoadsProductTextsUpdateAddressAndDeviceChoiceFromConf)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("conf.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // GBK: 福州美食 / 版权所有
    f.write("[ProductInfo]\r\nproductName=Order Desk\r\nCompanyName=\xb8\xa3\xd6\xdd\xc3\xc0\xca\xb3\r\n"
            "companyWeb=http://example.invalid/\r\ncopyright=\xb0\xe6\xc8\xa8\xcb\xf9\xd3\xd0\r\n"
            "[update]\r\nupdateaddr=http://127.0.0.1:8080/upd/\r\n"
            "[other]\r\nmachinePart=1\r\nserialNo=30127\r\ndatapath=/srv/rec\r\n");
    f.close();

    ProgramValues v;
    v.loadFromConf(IniFile(f.fileName()));
    EXPECT_EQ(v.ProductName, "Order Desk");
    EXPECT_EQ(v.CompanyName, QStringLiteral(u"福州美食"));
    EXPECT_EQ(v.CompanyWeb, "http://example.invalid/");
    EXPECT_EQ(v.NoticeText, QStringLiteral(u"版权所有"));
    EXPECT_EQ(v.UpdateAddress, "http://127.0.0.1:8080/upd/");
    EXPECT_EQ(v.DeviceSelect, 1);
    EXPECT_EQ(v.DeviceSerial, 30127);
}

TEST(ProgramValues, MissingConfGivesTheDefaults)
{
    QTemporaryDir dir;
    // These fields are set before loading to show that a missing file resets every checked field
    // to its default, instead of leaving earlier values in place.
    ProgramValues v;
    v.ProductName = "left over";
    v.DeviceSerial = 5;
    v.loadFromConf(IniFile(dir.filePath("conf.ini")));
    EXPECT_EQ(v.ProductName, "Quorvel");
    EXPECT_EQ(v.CompanyName, "");
    EXPECT_EQ(v.UpdateAddress, "");
    EXPECT_EQ(v.DeviceSelect, 0);
    EXPECT_EQ(v.DeviceSerial, 0);
}
