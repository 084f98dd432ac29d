// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/MenuLevelLoader.h"

#include "voice/VoiceRig.h"

#include <QFile>

namespace {

// Nodes 1 to 5 below the welcome node, with the shipped "9" beside them.
class MenuLevels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int ok = v.addPrompt("ok");
        const int gone = v.addPrompt("gone");
        QFile::remove(v.t.data.file("speech_files/gone.wav"));
        v.addNode(1, -999, 1, "先到", "3", ok);
        v.addNode(2, -999, 1, "后到", "3", ok); // the same key: the first in key order wins
        v.addNode(3, -999, 1, "无文件记录", "4", 9999);
        v.addNode(4, -999, 1, "文件已删", "5", gone);
        v.addNode(5, -999, 5, "子菜单", "1", ok);
        v.addNode(51, 5, 3, "返回", "0", ok);
    }

    QStringList level(int parent, bool siblingsOfParent)
    {
        QString error;
        const auto nodes =
            MenuLevelLoader(v.t.data.db(), v.t.data.path()).load(parent, siblingsOfParent, &error);
        EXPECT_TRUE(nodes.has_value()) << error.toStdString();
        QStringList names;
        for (const TSpeechLead& node : nodes.value_or(QList<TSpeechLead>{}))
            names << node.press_key + node.lead_name;
        return names;
    }

    VoiceRig v;
};

} // namespace

TEST_F(MenuLevels, KeyOrderWithoutNodesThatHaveNoPrompt)
{
    // 4 names no speech_files row and 5 a file that is gone: neither is said, their keys do nothing.
    EXPECT_EQ(level(-999, false), QStringList({"1子菜单", "3先到", "3后到", "9转留言系统"}));
    // "Back" from the sub-menu: the level its parent belongs to.
    EXPECT_EQ(level(5, true), level(-999, false));
    // The mailbox menu is never a level of the top; its own children are.
    EXPECT_EQ(level(-1, false), QStringList({"欢迎词"}));
    EXPECT_EQ(level(-888, false), QStringList({"1留言", "2收听留言"}));
}

TEST_F(MenuLevels, FirstNodeOnAKeyIsChosen)
{
    v.line().SpeechMode = 1;
    v.t.box.startCall(0, VoiceRig::Caller);
    ASSERT_TRUE(v.playsNext("welcome"));
    ASSERT_TRUE(v.playsNext("ok"));
    v.press("3");
    v.press("4");
    v.press("5");
    EXPECT_EQ(v.line().Remark, "\r先到");
}
