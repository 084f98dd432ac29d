// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"
#include "voice/ui/MenuChart.h"
#include "voice/ui/TfrmAddFile.h"
#include "voice/ui/TfrmNewLead.h"
#include "voice/ui/TfrmRecordPrompt.h"
#include "voice/ui/TfrmSpeechLead.h"
#include "voice_screens/SoundFiles.h"
#include "voice_screens/ScreenDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TestContext, a scripted prompter that collects every message shown in
// `shown` and answers questions from `answers`, and an editor built on that context; members are
// destroyed in reverse order, so the editor goes before the context it uses.
struct EditorFixture : ::testing::Test
{
    TestContext t;
    ScopedScriptedPrompter prompter;
    std::unique_ptr<TfrmSpeechLead> editor;

    void SetUp() override
    {
        editor = std::make_unique<TfrmSpeechLead>(t.context);
        // The editor is shown so that `isVisible()` checks on its children and mouse events on the
        // chart viewport behave as they would for the user.
        editor->show();
    }

    MenuChart* chart() const { return editor->chart(); }

    // Adds a node below the selected one through the node editor, as the user fills it in.
    void addNode(const QString& name, const QString& key, const QString& type = QStringLiteral("语音"))
    {
        // The handler has to be registered before the click that opens the dialog; `[=]` copies
        // the arguments, so they are still valid when the dialog opens.
        whenDialogOpens<TfrmNewLead>([=](TfrmNewLead* dialog) {
            dialog->findChild<QLineEdit*>("edName")->setText(name);
            auto* keys = dialog->findChild<QComboBox*>("edKey");
            keys->setCurrentIndex(keys->findText(key));
            auto* types = dialog->findChild<QComboBox*>("edType");
            types->setCurrentIndex(types->findText(type));
            dialog->findChild<QComboBox*>("edFile")->setCurrentIndex(0);
            dialog->findChild<QComboBox*>("edContent")->setCurrentIndex(1);
            dialog->findChild<QPushButton*>("btOk")->click();
            // A dialog still open after OK means the input was refused; the failure is recorded
            // and the dialog rejected so that `btAddNodeClick` returns and the test goes on.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "node refused";
                dialog->reject();
            }
        });
        editor->btAddNodeClick();
    }

    void doubleClick(int leadId)
    {
        QWidget* viewport = chart()->viewport();
        // The click lands 20 units right of and below the node's scene position, mapped into
        // viewport coordinates, so it hits the node and not the empty scene.
        const QPoint at = chart()->mapFromScene(chart()->positionOf(leadId) + QPointF(20, 20));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(EditorFixture, DrawsTheWelcomeAndExpandsNodesOnADoubleClick)
{
    // On a fresh context only the welcome node is drawn; its children appear after it is expanded.
    EXPECT_EQ(chart()->drawnNodes(), QList<int>{ReservedLead::Welcome});
    EXPECT_EQ(chart()->labelOf(ReservedLead::Welcome), "开始欢迎词");
    doubleClick(ReservedLead::Welcome);
    EXPECT_TRUE(chart()->isExpanded(ReservedLead::Welcome));
    // The shipped first level: 9 leads to the messages.
    const int shipped = ReservedLead::Welcome * 10 - 9;
    EXPECT_EQ(chart()->labelOf(shipped), "按键[9]\n转留言系统");
    // Children are drawn one column to the right (x 180), with the first child at the parent's row
    // (y 0).
    EXPECT_EQ(chart()->positionOf(shipped), QPointF(180, 0));
}

TEST_F(EditorFixture, AddsNodesBelowTheSelectedOneAndDrawsThemInKeyOrder)
{
    chart()->selectNode(ReservedLead::Welcome);
    addNode("订餐", "1", "目录");
    // Joining `shown` into the failure message reveals any unexpected prompt.
    ASSERT_EQ(prompter.shown, QStringList()) << prompter.shown.join(u'|').toStdString();
    // `addNode` leaves the new node selected, so the next `addNode` puts its node below this one.
    const int orders = *chart()->selectedNode();
    EXPECT_EQ(orders, 1);
    EXPECT_EQ(chart()->positionOf(orders), QPointF(180, 0));
    // Key 1 sorts before the shipped key 9, so the new node takes row 0 and the shipped node moves
    // down one row to y 80.
    EXPECT_EQ(chart()->positionOf(ReservedLead::Welcome * 10 - 9), QPointF(180, 80));

    addNode("外卖", "2");
    const int delivery = *chart()->selectedNode();
    // A child of `orders` is drawn one more column to the right (x 360).
    EXPECT_EQ(chart()->positionOf(delivery), QPointF(360, 0));
    saveGrab(editor.get(), "voice-menu-chart");
    EXPECT_EQ(t.folder.scalar("select parent_lead_id from speech_lead where lead_id=?", {delivery}).toInt(), orders);

    // A node the user leaves without a prompt is refused and the dialog stays open.
    t.folder.exec("delete from speech_files where file_id>0");
    chart()->selectNode(orders);
    // With every prompt file deleted, no file can be chosen, so OK must be refused.
    whenDialogOpens<TfrmNewLead>([](TfrmNewLead* dialog) {
        dialog->findChild<QLineEdit*>("edName")->setText("堂食");
        dialog->findChild<QPushButton*>("btOk")->click();
        // Visibility is checked inside the handler, while the dialog is still open, before it is
        // rejected.
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    editor->btAddNodeClick();
    EXPECT_EQ(prompter.shown, QStringList{"请选择提示声音"});
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead where lead_name='堂食'").toInt(), 0);
}

TEST_F(EditorFixture, DeletesOnlyWhatTheRulesAllow)
{
    chart()->selectNode(ReservedLead::Welcome);
    addNode("订餐", "1", "目录");
    const int orders = *chart()->selectedNode();
    addNode("外卖", "2");
    const int delivery = *chart()->selectedNode();
    prompter.shown.clear();

    const int before = t.folder.scalar("select count(*) from speech_lead").toInt();
    chart()->selectNode(ReservedLead::Welcome);
    editor->btDeleteNodeClick(); // refused before any question
    // The shipped node is also refused without a question being asked.
    chart()->selectNode(ReservedLead::Welcome * 10 - 9);
    editor->btDeleteNodeClick();
    chart()->selectNode(orders);
    // This single yes is used by the question about `orders`, which is then refused because
    // `delivery` lies below it.
    prompter.answers = {true};
    editor->btDeleteNodeClick();
    EXPECT_EQ(prompter.shown, (QStringList{"对不起，不能删除欢迎词！", "不能删除系统使用的语音导航节点!",
                                           "确定要删除 订餐吗？", "无法删除，请先删除该项下的子项!"}));
    // None of the three refusals removed a row.
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead").toInt(), before);

    prompter.shown.clear();
    chart()->selectNode(delivery);
    prompter.answers = {false}; // No keeps it
    editor->btDeleteNodeClick();
    EXPECT_TRUE(chart()->drawnNodes().contains(delivery));
    // The second attempt answers yes, so the question appears twice and is followed by the success
    // message.
    prompter.answers = {true};
    editor->btDeleteNodeClick();
    EXPECT_EQ(prompter.shown, (QStringList{"确定要删除 外卖吗？", "确定要删除 外卖吗？", "删除成功"}));
    EXPECT_FALSE(chart()->drawnNodes().contains(delivery));
    EXPECT_EQ(t.folder.scalar("select count(*) from speech_lead").toInt(), before - 1);
}

TEST_F(EditorFixture, RedrawsANodeAfterItWasModified)
{
    chart()->selectNode(ReservedLead::Welcome);
    addNode("订餐", "1");
    const int id = *chart()->selectedNode();
    whenDialogOpens<TfrmNewLead>([](TfrmNewLead* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "修改语音导航配置");
        // Only an information node plays content of its own.
        auto* content = dialog->findChild<QComboBox*>("edContent");
        // The content box follows the type: it is shown for 语音 and hidden for 目录.
        auto* types = dialog->findChild<QComboBox*>("edType");
        EXPECT_TRUE(content->isVisible());
        types->setCurrentIndex(types->findText("目录"));
        EXPECT_FALSE(content->isVisible());
        types->setCurrentIndex(types->findText("语音"));
        EXPECT_FALSE(dialog->findChild<QLineEdit*>("edPartNo")->isVisible());
        dialog->findChild<QLineEdit*>("edName")->setText("订餐热线");
        auto* keys = dialog->findChild<QComboBox*>("edKey");
        keys->setCurrentIndex(keys->findText("#"));
        dialog->findChild<QPushButton*>("btOk")->click();
    });
    editor->btEditNodeClick();
    // The label is "按键[key]", a line break, then the name, and it is redrawn after the edit.
    EXPECT_EQ(chart()->labelOf(id), "按键[#]\n订餐热线");
    // "#" sorts before "9": the node moved up.
    EXPECT_EQ(chart()->positionOf(id), QPointF(180, 0));
}

TEST_F(EditorFixture, ZoomsInStepsAndBack)
{
    EXPECT_EQ(chart()->zoom(), 100);
    // Thirty steps in each direction are more than enough to reach the limits, so the values
    // checked are the upper and lower bounds of the zoom.
    for (int i = 0; i < 30; ++i)
        chart()->zoomIn();
    EXPECT_EQ(chart()->zoom(), 480);
    for (int i = 0; i < 30; ++i)
        chart()->zoomOut();
    EXPECT_EQ(chart()->zoom(), 20);
    chart()->zoomToFit();
    EXPECT_EQ(chart()->zoom(), 100);
    // `m11` of 1.0 shows that zooming to fit also resets the view's scale, not just the zoom
    // number.
    EXPECT_DOUBLE_EQ(chart()->transform().m11(), 1.0);
}

TEST_F(EditorFixture, AddsAWaveFileAndRefusesAnythingElseWithTheFileUntouched)
{
    ScopedScriptedChooser chooser;
    QTemporaryDir outside;
    const QString wave = outside.filePath("问候.wav");
    ASSERT_TRUE(SoundFiles::writeTone(wave, 8000, 1, 16, 800));
    // A file with a .wav name but text content, so the refusal has to come from reading the
    // content rather than from the extension.
    const QString text = outside.filePath("菜单.wav");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("不是声音");
    }
    // Each call scripts the chooser to return `file`, fills in the title, browses, confirms, and
    // closes the dialog if it stayed open.
    const auto addFile = [&](const QString& title, const QString& file) {
        chooser.answers = {file};
        whenDialogOpens<TfrmAddFile>([title](TfrmAddFile* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "添加文件");
            dialog->findChild<QLineEdit*>("edTitle")->setText(title);
            dialog->findChild<QPushButton*>("btBrowse")->click();
            dialog->findChild<QPushButton*>("btOk")->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        editor->btAddFileClick();
    };
    const int rows = editor->filesGrid()->model()->rowCount();
    addFile("菜单", text);
    EXPECT_EQ(prompter.shown, QStringList{"添加失败，请重新添加\n所选文件不是声音文件（wav），无法读取"});
    EXPECT_EQ(editor->filesGrid()->model()->rowCount(), rows);
    // A refused file keeps its place and its content.
    QFile untouched(text);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(untouched.readAll()), "不是声音");

    prompter.shown.clear();
    // An empty title is refused even when the sound is valid.
    addFile("", wave);
    EXPECT_EQ(prompter.shown, QStringList{"文件标题不能为空，请输入"});
    prompter.shown.clear();
    addFile("午市问候", wave);
    EXPECT_EQ(prompter.shown, QStringList());
    ASSERT_EQ(editor->filesGrid()->model()->rowCount(), rows + 1);
    editor->pages()->setCurrentIndex(1);
    saveGrab(editor.get(), "voice-prompt-files");
    const QModelIndex current = editor->filesGrid()->currentIndex();
    EXPECT_EQ(current.siblingAtColumn(0).data().toString(), "午市问候");
    // Column 1 holds a name that `t.folder.file` resolves inside the data folder; the copied sound
    // must exist there.
    EXPECT_TRUE(QFile::exists(t.folder.file(current.siblingAtColumn(1).data().toString())));
}

TEST_F(EditorFixture, TheFilesPageAloneAndTheHelpPanel)
{
    // `FilesOnly` builds a single tab and no chart, so `chart()` is null.
    TfrmSpeechLead filesOnly(t.context, TfrmSpeechLead::Pages::FilesOnly);
    EXPECT_EQ(filesOnly.pages()->count(), 1);
    EXPECT_EQ(filesOnly.pages()->tabText(0), "导航语音文件管理");
    EXPECT_EQ(filesOnly.chart(), nullptr);

    auto* help = editor->findChild<QGroupBox*>("gbHelp");
    EXPECT_FALSE(help->isVisible());
    editor->btHelpClick();
    EXPECT_TRUE(help->isVisible());
    saveGrab(editor.get(), "voice-menu-help");
    EXPECT_EQ(help->title(), "流程配置帮助");

    // Without a microphone the recording button says why it is off.
    auto* record = editor->findChild<QPushButton*>("btRecord");
    // The check holds on machines with or without a microphone; the hint is compared only when the
    // button is off.
    EXPECT_EQ(record->isEnabled(), TfrmRecordPrompt::hasMicrophone());
    if (!record->isEnabled()) {
        EXPECT_EQ(record->toolTip(), TfrmSpeechLead::noMicrophoneHint());
    }
}

TEST_F(EditorFixture, TheRecorderWantsASoundBeforeItAddsAnything)
{
    TfrmRecordPrompt recorder(t.folder.path());
    recorder.findChild<QLineEdit*>("edTitle")->setText("午市问候");
    // OK before anything was recorded is refused: the dialog is rejected, no file is reported, and
    // stop stays disabled because nothing is recording.
    recorder.btOkClick();
    EXPECT_EQ(prompter.shown, QStringList{"请先录制声音"});
    EXPECT_EQ(recorder.result(), QDialog::Rejected);
    EXPECT_TRUE(recorder.recordedFile().isEmpty());
    EXPECT_FALSE(recorder.findChild<QPushButton*>("btStopRecord")->isEnabled());
}
