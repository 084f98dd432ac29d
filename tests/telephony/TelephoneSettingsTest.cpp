// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/TelephoneSettings.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "support/FakeLineView.h"
#include "support/TempDataFolder.h"
#include "telephony/CallLogRepository.h"
#include "telephony/LineEngine.h"
#include "telephony/SimVoiceBox.h"
#include "telephony/TelephoneSettingsEditor.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/TfrmSysConf.h"
#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Two running lines, numbered 3 and 8, each with its copy of the settings template.
struct SettingsFixture
{
    // The members are built in the order they are declared. The folder therefore comes first,
    // because conf, callLog and engine read its file path and database while they are being built.
    // The engine comes after every member it is handed, so those members outlive it.
    TempDataFolder folder;
    VirtualClock clock;
    IniFile conf{folder.file("conf.ini")};
    // The box has two channels. The clamping test later reads the call logs of channels 0 and 1,
    // so both channels must exist.
    SimVoiceBox box{clock, 2};
    CallLogRepository callLog{folder.db()};
    NullVoiceServices voice;
    FakeEngineDisplay display;
    // The engine holds references to the box, clock, database, call log, voice services and
    // display. The last argument is left empty.
    LineEngine engine{&box, clock, folder.db(), callLog, voice, display, {}};
    TelephoneSettings settings;

    // The steps run in a fixed order. First the box is initialized. Then each line gets its
    // settings rows, joins the engine and has those rows applied. Last, conf.ini is loaded, the
    // data folder is set up and the result is applied to the engine-wide settings.
    SettingsFixture()
    {
        box.initialize();
        for (int lineNo : {3, 8}) {
            // Every template row (line_no -1) is copied under the new line number. Each line
            // therefore starts with the template values, which the tests check later, such as "1"
            // for conf_id 13.
            folder.exec("insert into sysconfig(line_no,conf_id,conf_name,conf_value) "
                        "select ?,conf_id,conf_name,conf_value from sysconfig where line_no=-1",
                        {lineNo});
            const int line = engine.addLine(engine.LineCount(), lineNo, nullptr);
            LineSettings loaded;
            EXPECT_TRUE(LineSettings::load(folder.db(), lineNo, &loaded));
            loaded.applyTo(engine.line(line));
        }
        settings.load(conf);
        QString error;
        // On failure the error text is streamed into the test output. The engine's folder settings
        // are applied only after this step, from the folder it set up.
        EXPECT_TRUE(settings.setUpDataFolder(folder.path(), &error)) << error.toStdString();
        settings.applyTo(engine.settings(), folder.path());
    }
    // Rows are looked up by the line's number (3 or 8), not by its engine index, together with the
    // conf_id.
    QString stored(int lineNo, int confId) const
    {
        return folder
            .scalar("select conf_value from sysconfig where line_no=? and conf_id=?", {lineNo, confId})
            .toString();
    }
    // A second IniFile is opened on the same path. The result shows what reached the file, not
    // what the fixture's conf object holds. std::nullopt separates a key that was never written
    // from one written empty.
    std::optional<QString> key(const QString& name) const
    {
        IniFile fresh(folder.file("conf.ini"));
        if (!fresh.hasKey("other", name))
            return std::nullopt;
        return fresh.readString("other", name);
    }
    // Each call builds a new editor over the fixture's engine, settings, database, conf and
    // folder. Its rows therefore start from whatever state the fixture is in now.
    TelephoneSettingsEditor editor() { return {engine, settings, folder.db(), conf, folder.path()}; }
};

} // namespace

// freespace falls back to 50 when it is missing, zero, negative or not a number. Positive values
// are kept as they are: "1" gives 1 and "700" gives 700.
TEST(TelephoneSettings, ConfFileValuesAndTheirDefaults)
{
    const struct
    {
        const char* freespace; // nullptr: key missing
        int expected;
    } cases[] = {{nullptr, 50}, {"0", 50}, {"-3", 50}, {"x", 50}, {"1", 1}, {"700", 700}};
    for (const auto& c : cases) {
        // Each case gets its own folder, so a key written by one case cannot leak into the next.
        TempDataFolder folder;
        IniFile conf(folder.file("conf.ini"));
        if (c.freespace)
            conf.writeString("other", "freespace", c.freespace);
        TelephoneSettings s;
        s.load(conf);
        EXPECT_EQ(s.freespace, c.expected) << (c.freespace ? c.freespace : "missing");
    }

    // This conf.ini has no keys at all. Every value read back below is load()'s own default.
    TempDataFolder folder;
    IniFile conf(folder.file("conf.ini"));
    TelephoneSettings s;
    s.load(conf);
    EXPECT_EQ(s.datapath, "0");
    EXPECT_EQ(s.localhead, "0591");
    EXPECT_EQ(s.speedoff, 2);
    EXPECT_EQ(s.speedhang, 2);
    EXPECT_EQ(s.first, 1);
    // The settings dialog writes IfShowForm; keys match without regard to case.
    conf.writeString("other", "IfShowForm", "1");
    // The same settings object is loaded a second time, and the value read replaces the earlier
    // default.
    s.load(conf);
    EXPECT_TRUE(s.ifshowform);
}

// The cases show the limits. A threshold below 1 is stored as 10 (0 and -4 both give "10"), while
// 1 is kept. Sensitivities are held to 1..5: 9 becomes 5 and 0 becomes 1. A blank area code
// becomes "0591". Only keys whose value changed are written, which is why the unchanged 2 and 2 in
// the second case, and the whole last case, write nothing.
TEST(TelephoneSettings, ConfirmedValuesAreKeptWithinTheirLimits)
{
    const struct
    {
        int freespace, speedoff, speedhang;
        const char* localhead;
        const char *savedFreespace, *savedSpeedoff, *savedSpeedhang, *savedLocalhead; // nullptr: not written
    } cases[] = {
        {0, 9, 0, "", "10", "5", "1", "0591"},
        {-4, 2, 2, "  ", "10", nullptr, nullptr, "0591"},
        {1, 5, 3, "010", "1", "5", "3", "010"},
        {50, 2, 2, "0591", nullptr, nullptr, nullptr, nullptr}, // nothing changed: nothing written
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        auto editor = f.editor();
        editor.otherRows.freespace = c.freespace;
        editor.otherRows.speedoff = c.speedoff;
        editor.otherRows.speedhang = c.speedhang;
        editor.otherRows.localhead = QString::fromUtf8(c.localhead);
        EXPECT_EQ(editor.confirm(), "");
        // A nullptr expectation means the key must be absent from the file, not merely empty.
        const auto expect = [&](const char* key, const char* saved) {
            if (saved)
                EXPECT_EQ(f.key(key), std::optional<QString>(saved)) << key << " for " << c.freespace;
            else
                EXPECT_EQ(f.key(key), std::nullopt) << key << " for " << c.freespace;
        };
        expect("freespace", c.savedFreespace);
        expect("speedoff", c.savedSpeedoff);
        expect("speedhang", c.savedSpeedhang);
        expect("localhead", c.savedLocalhead);
        // "first" is written as "0" on every confirm. This holds even in the last case, where
        // nothing else is written.
        EXPECT_EQ(f.key("first"), std::optional<QString>("0"));
        EXPECT_EQ(f.settings.first, 0);
        // A changed sensitivity reaches every line of the box at once, clamped.
        for (int channel : {0, 1}) {
            const QStringList calls = f.box.callLog(channel);
            QStringList expected;
            if (c.savedSpeedoff)
                expected << QString("setLocalTelSpeed %1 offHook=1").arg(c.savedSpeedoff);
            if (c.savedSpeedhang)
                expected << QString("setLocalTelSpeed %1 offHook=0").arg(c.savedSpeedhang);
            // Filtering keeps only the speed calls, so anything else the box logged during set-up
            // does not affect the comparison.
            EXPECT_EQ(calls.filter("setLocalTelSpeed"), expected) << channel;
        }
    }
}

// Confirming copies the prefixes and the two switches into the engine's live settings at once. It
// also writes them to conf.ini, where the show-form switch goes under the mixed-case key
// IfShowForm.
TEST(TelephoneSettings, ConfirmedSwitchesTakeEffectInTheRunningEngine)
{
    SettingsFixture f;
    auto editor = f.editor();
    editor.otherRows.prenbr = "8,";
    editor.otherRows.inprenbr = "9";
    editor.otherRows.ifoutform = true;
    editor.otherRows.ifshowform = true;
    EXPECT_EQ(editor.confirm(), "");
    EXPECT_EQ(f.engine.settings().prenbr, "8,");
    EXPECT_EQ(f.engine.settings().inprenbr, "9");
    EXPECT_TRUE(f.engine.settings().ifoutform);
    EXPECT_TRUE(f.engine.settings().ifshowform);
    EXPECT_EQ(f.key("ifoutform"), std::optional<QString>("1"));
    EXPECT_EQ(f.key("IfShowForm"), std::optional<QString>("1"));
    EXPECT_EQ(f.key("prenbr"), std::optional<QString>("8,"));
}

// Read together with the next test, the conf_ids map to the line rows as follows: 10 is RingFile,
// 11 AutoRecord, 12 SpeechMode and 13 RejectEnabled.
TEST(TelephoneSettings, SwitchingLinesChangesTheEngineAtOnceButOnlyConfirmStores)
{
    SettingsFixture f;
    // Stored as the template has them: reject on, recording on, no voice service, no ring file.
    ASSERT_EQ((QStringList{f.stored(3, 13), f.stored(3, 11), f.stored(3, 12), f.stored(3, 10)}),
              (QStringList{"1", "1", "0", ""}));
    {
        auto editor = f.editor();
        // Captions carry the line numbers 3 and 8, not the engine indexes.
        EXPECT_EQ(editor.lineCaptions(), (QStringList{"线路[3]", "线路[8]"}));
        EXPECT_EQ(editor.shownLine(), 0);
        editor.lineRows.RejectEnabled = false;
        editor.lineRows.AutoRecord = 0;
        editor.lineRows.SpeechMode = 2;
        editor.lineRows.RingFile = "  /sounds/ring.wav ";
        editor.showLine(1);
        EXPECT_EQ(editor.shownLine(), 1);
        EXPECT_EQ(editor.lineRows.AutoRecord, 1); // line 8's own rows are shown now
        editor.lineRows.AutoRecord = 0;           // shown but never applied: the dialog is cancelled
    }
    EXPECT_FALSE(f.engine.line(0).RejectEnabled);
    EXPECT_EQ(f.engine.line(0).AutoRecord, 0);
    EXPECT_EQ(f.engine.line(0).SpeechMode, 2);
    EXPECT_EQ(f.engine.line(0).RingFile, "/sounds/ring.wav");
    EXPECT_EQ(f.engine.line(1).AutoRecord, 1);
    EXPECT_EQ((QStringList{f.stored(3, 13), f.stored(3, 11), f.stored(3, 12), f.stored(3, 10)}),
              (QStringList{"1", "1", "0", ""}));
}

TEST(TelephoneSettings, ConfirmStoresEveryLineWithQuotesIntact)
{
    SettingsFixture f;
    auto editor = f.editor();
    // The fields are given in row order. They are stored under conf_ids 9 to 14, with booleans
    // written as "1" or "0".
    editor.lineRows = {true, "/home/o'neil/ring.wav", 0, 1, false, "0591'123"};
    editor.showLine(1);
    editor.lineRows.SpeechMode = 2;
    EXPECT_EQ(editor.confirm(), "");
    const QStringList lineThree = {f.stored(3, 9),  f.stored(3, 10), f.stored(3, 11),
                                   f.stored(3, 12), f.stored(3, 13), f.stored(3, 14)};
    // Apostrophes in the path and in the last field come back unchanged.
    EXPECT_EQ(lineThree, (QStringList{"1", "/home/o'neil/ring.wav", "0", "1", "0", "0591'123"}));
    EXPECT_EQ(f.stored(8, 12), "2"); // the line shown last is stored too
}

TEST(TelephoneSettings, MissingDataFolderIsRefusedAfterEverythingElseWasSaved)
{
    SettingsFixture f;
    const QString recordFolder = f.engine.settings().RecordFolder;
    auto editor = f.editor();
    // The editor shows the data folder through QDir::cleanPath. This drops the trailing slash that
    // folder.path() carries, as the "no/such" path built just below relies on.
    EXPECT_EQ(editor.otherRows.datapath, QDir::cleanPath(f.folder.path()));
    const QString missing = f.folder.path() + "no/such";
    editor.otherRows.datapath = missing;
    editor.otherRows.freespace = 99;
    editor.lineRows.SpeechMode = 1;
    // The refusal names the path it was given with a "/" appended. It arrives only after the conf
    // keys and the line rows were stored, as the checks below show.
    EXPECT_EQ(editor.confirm(), "目录" + missing + "/不存在, 请重新指定目录, 否则会无法录音");
    EXPECT_EQ(f.key("datapath"), std::optional<QString>(missing));
    EXPECT_EQ(f.key("freespace"), std::optional<QString>("99"));
    EXPECT_EQ(f.key("first"), std::optional<QString>("0"));
    EXPECT_EQ(f.stored(3, 12), "1");
    // Recordings keep going where they went.
    EXPECT_EQ(f.engine.settings().RecordFolder, recordFolder);
    // Both the engine's RecordFolder and the settings' DataFolder keep their earlier values.
    EXPECT_EQ(f.settings.DataFolder, f.folder.path());
}

// A relative datapath is resolved below the program folder and stored with a trailing slash.
// RecordFolder becomes that folder plus "wavefile/". The backup, wavefile and docs subfolders are
// created under it.
TEST(TelephoneSettings, ExistingDataFolderIsTakenIntoUse)
{
    SettingsFixture f;
    ASSERT_TRUE(QDir(f.folder.path()).mkpath("elsewhere"));
    auto editor = f.editor();
    editor.otherRows.datapath = "elsewhere"; // below the program folder
    EXPECT_EQ(editor.confirm(), "");
    const QString folder = f.folder.path() + "elsewhere/";
    EXPECT_EQ(f.settings.DataFolder, folder);
    EXPECT_EQ(f.engine.settings().RecordFolder, folder + "wavefile/");
    for (const char* sub : {"backup", "wavefile", "docs"})
        EXPECT_TRUE(QDir(folder + sub).exists()) << sub;
}

// From the cases, an area code must be "0" followed by two or three more ASCII digits once the
// surrounding spaces are trimmed. The threshold may be at most 100000, and 100000 itself passes.
TEST(TelephoneSettings, JunkIsRefusedNamingTheFieldAndNothingIsStored)
{
    const QString areaCodeRule = "本地区号必须是以0开头的3位或4位数字，例如0591";
    const QString thresholdRule = "磁盘剩余空间报警伐值(MB)不能大于100000";
    const struct
    {
        const char* localhead;
        int freespace;
        QString refusal; // empty: stored
    } cases[] = {
        {"ab'c", 50, areaCodeRule},
        {"591", 50, areaCodeRule},    // no leading 0
        {"05", 50, areaCodeRule},     // too short
        {"05911", 50, areaCodeRule},  // too long
        {"0 591", 50, areaCodeRule},  // a space inside
        {"０５９１", 50, areaCodeRule}, // full-width digits
        {"0591", 100001, thresholdRule},
        {"0591", 99999999, thresholdRule},
        {" 0755 ", 100000, ""},
        {"010", 50, ""},
        {"", 0, ""}, // stored as the default area code and the minimum threshold
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        auto editor = f.editor();
        editor.otherRows.localhead = QString::fromUtf8(c.localhead);
        editor.otherRows.freespace = c.freespace;
        editor.lineRows.SpeechMode = 2;
        // refusal() returns the same message that confirm() does, without storing anything.
        EXPECT_EQ(editor.refusal().message, c.refusal) << c.localhead << " " << c.freespace;
        EXPECT_EQ(editor.confirm(), c.refusal) << c.localhead << " " << c.freespace;
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(f.key("first"), std::optional<QString>("0"));
            EXPECT_EQ(f.stored(3, 12), "2");
            continue;
        }
        EXPECT_EQ(f.key("localhead"), std::nullopt) << c.localhead;
        EXPECT_EQ(f.key("freespace"), std::nullopt) << c.localhead;
        EXPECT_EQ(f.key("first"), std::nullopt) << c.localhead;
        EXPECT_EQ(f.stored(3, 12), "0") << c.localhead;
        EXPECT_EQ(f.settings.localhead, "0591");
    }
}

TEST(TelephoneSettings, DialogKeepsARefusedValueOpenAndChoosesTheRingFile)
{
    SettingsFixture f;
    // The prompter records each message in shown. The chooser records each request in asked and
    // answers from answers. Once the answers are used up, the chooser behaves as a cancelled
    // choice.
    ScopedScriptedPrompter prompter;
    ScopedScriptedChooser chooser;
    // The context has no program values and nothing in its last slot. Only the database, conf.ini
    // and the clock are supplied.
    AppContext context{&f.folder.database(), nullptr, &f.conf, &f.clock, nullptr};
    TfrmSysConf dialog(context, f.engine, f.settings);
    auto* ringFlag = dialog.findChild<QCheckBox*>("cbRingFlag");
    auto* ringFile = dialog.findChild<QLineEdit*>("edRingFileName");
    auto* ringButton = dialog.findChild<QPushButton*>("btRingFile");
    ASSERT_TRUE(ringFlag && ringFile && ringButton);

    // Without the ring sound there is no file to choose.
    ringFlag->setChecked(false);
    // With the ring sound off, the button asks the chooser nothing.
    ringButton->click();
    EXPECT_TRUE(chooser.asked.isEmpty());

    ringFlag->setChecked(true);
    ringFile->setText(" /sounds/old.wav ");
    chooser.answers << "/sounds/ring.wav";
    ringButton->click();
    ASSERT_EQ(chooser.asked.size(), 1);
    EXPECT_EQ(chooser.asked[0].filter, "声音文件(*.wav)");
    // The chooser starts from the field's text with its spaces trimmed, and offers only .wav
    // files.
    EXPECT_EQ(chooser.asked[0].start, "/sounds/old.wav");
    EXPECT_EQ(ringFile->text(), "/sounds/ring.wav");
    ringButton->click(); // cancelled: the file stays
    EXPECT_EQ(ringFile->text(), "/sounds/ring.wav");

    // A junk area code keeps the dialog open on the other page and stores nothing.
    auto* localHead = dialog.findChild<QLineEdit*>("edLocalHead");
    localHead->setText("ab'c");
    // OK is refused with one prompt. The dialog stays open and switches to OtherPage. The ring
    // file chosen above is not stored, and "first" is not written.
    dialog.findChild<QPushButton*>("btOk")->click();
    EXPECT_EQ(prompter.shown, QStringList{"本地区号必须是以0开头的3位或4位数字，例如0591"});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.findChild<QTabWidget*>("pages")->currentIndex(), TfrmSysConf::OtherPage);
    EXPECT_EQ(f.key("first"), std::nullopt);
    EXPECT_EQ(f.stored(3, 10), "");

    // Once the area code is fixed, OK is accepted without another prompt. It stores both the area
    // code and the ring file chosen earlier.
    localHead->setText("0592");
    dialog.findChild<QPushButton*>("btOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(f.key("localhead"), std::optional<QString>("0592"));
    EXPECT_EQ(f.stored(3, 10), "/sounds/ring.wav");
}
