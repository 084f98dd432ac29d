// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceLineServices.h"

#include "data/VoicePromptSeed.h"
#include "telephony/LineEngine.h"
#include "voice/MailboxAccess.h"

using S = LineStateCode;

namespace {

// speech_lead.lead_type: what choosing a node does.
enum NodeType
{
    // Types 12 to 14 have no name here. chooseNode passes any type from 11 to 15 to the mailbox
    // session as it stands.
    Information = 1,
    Transfer = 2,
    Back = 3,
    LeaveMessage = 4,
    SubMenu = 5,
    OpenMailbox = 6,
    ToMessageSystem = 7,
    TransferWithFlash = 8,
    NextMessage = 11,
    FirstMessage = 15,
    MarkHeard = 16,
};

// The wait in milliseconds before each next prompt in ContinueAfterPlay.
constexpr int PromptPauseMs = 400;
// How long the hook is flashed (in milliseconds) before the extension is dialled in transfer.
constexpr int TransferFlashMs = 200;
constexpr int TransferDialPauseMs = 1000;

// Box type 0: the mailbox answers every caller; 1 only those its rules name.
constexpr int ForAllCallers = 0;

// The box plays or records for the voice services. Once the operator has taken the call (or
// the caller was put through) the line is a conversation: a late end of a prompt or a key must
// not start prompts into it.
bool servicesHoldLine(S state)
{
    // Every state not listed here, Idle among them, makes HandleDigit and ContinueAfterPlay do
    // nothing.
    return state == S::PlayingPrompt || state == S::RecordingMessage || state == S::PlayingMessages ||
           state == S::PlayingVoiceJob;
}

} // namespace

void VoiceLineServices::LoadMenuLevel(LineEngine& engine, int line, int parent, bool siblingsOfParent)
{
    m_menu.load(engine, line, parent, siblingsOfParent);
}

void VoiceLineServices::PrepareMailbox(LineEngine& engine, int line, const QString& number)
{
    // The record is changed only after a mailbox is found, so a line without one keeps its record
    // as it was.
    LineRecord& r = engine.line(line);
    const MailboxAccess access(engine.database(), engine.settings().ProgramFolder);
    QString error;
    const std::optional<LineMailbox> box = access.lineMailbox(r.LineNo, &error);
    if (!box) {
        // Without its mailbox the line rings as a plain line.
        if (!error.isEmpty())
            MenuPlayer::report(engine, line, QStringLiteral("读取语音信箱"), error);
        return;
    }
    r.Mailbox = *box;
    // The box answers after one ring.
    r.RingCount = 1;
    // A rule for the caller's number gives that caller's own greeting and arms the box even when
    // its type answers only named callers. Without a caller number, no rule is looked up.
    const std::optional<QString> ruleGreeting =
        number.isEmpty() ? std::nullopt : access.callerGreeting(box->box_id, number, &error);
    // A failed rule lookup is only reported. The box is still prepared, and its type then decides
    // whether it answers.
    if (!error.isEmpty())
        MenuPlayer::report(engine, line, QStringLiteral("读取语音信箱规则"), error);
    if (ruleGreeting) {
        r.MailboxArmed = true;
        r.Mailbox.greetingFile = *ruleGreeting;
    } else {
        r.MailboxArmed = box->box_type == ForAllCallers;
    }
    // The greeting chosen above is the only entry in the play list.
    r.PlayList = {r.Mailbox.greetingFile};
}

void VoiceLineServices::HandleDigit(LineEngine& engine, int line, const QString& digits)
{
    if (!servicesHoldLine(engine.line(line).LineState))
        return;
    for (const QChar key : digits) {
        handleKey(engine, line, key);
        // Once a key has put the line back to Idle, the remaining digits are not handled on it.
        if (engine.line(line).LineState == S::Idle)
            return; // the key ended the call
    }
}

void VoiceLineServices::handleKey(LineEngine& engine, int line, QChar key)
{
    LineRecord& r = engine.line(line);
    // While a message is being recorded, every key except '#' is ignored.
    if (r.LineState == S::RecordingMessage) {
        // "#" ends the message; the engine logs it with the recording.
        if (key == QLatin1Char('#'))
            engine.FinishCall(line);
        return;
    }
    // During the welcome or the greeting keys do nothing. While the box number or PIN is being
    // entered, they go to the mailbox session instead of the menu.
    switch (r.VoiceStep) {
    case VoiceSteps::Welcome:
    case VoiceSteps::Greeting:
        return;
    case VoiceSteps::BoxNumber:
        m_mailbox.boxNumberKey(engine, line, key);
        return;
    case VoiceSteps::Pin:
        m_mailbox.pinKey(engine, line, key);
        return;
    default:
        break;
    }
    // The first node of the current level whose press_key is this key is chosen. A key that no
    // node has is ignored.
    for (const TSpeechLead& node : r.MenuNodes) {
        if (node.press_key == key) {
            const TSpeechLead chosen = node; // the node's level is replaced below
            chooseNode(engine, line, chosen);
            return;
        }
    }
}

void VoiceLineServices::chooseNode(LineEngine& engine, int line, const TSpeechLead& node)
{
    LineRecord& r = engine.line(line);
    r.CurrentNodeName = node.lead_name;
    // Each chosen node's name is added to the call's remark after a carriage return, so the remark
    // records the path taken.
    r.Remark += QStringLiteral("\r") + node.lead_name;
    switch (node.lead_type) {
    case Information:
        if (node.contentFile.isEmpty())
            return; // nothing to say
        // With RepeatMenu set, ContinueAfterPlay sets RepeatTimer once this single prompt has
        // ended.
        r.RepeatMenu = 1;
        r.PlayList = {node.contentFile};
        r.PlayIndex = 0;
        engine.PlayPrompt(line, node.contentFile);
        return;
    case Transfer:
        transfer(engine, line, node, VoiceSteps::Transfer);
        return;
    case TransferWithFlash:
        transfer(engine, line, node, VoiceSteps::TransferFlash);
        return;
    case Back:
        r.RepeatMenu = 1;
        // Loads the level that the node's parent belongs to, which is one level up from the node.
        m_menu.load(engine, line, node.parent_lead_id, true);
        if (!r.MenuNodes.isEmpty())
            m_menu.playFirst(engine, line);
        return;
    case LeaveMessage:
        r.RepeatMenu = 0;
        r.PlayList.clear();
        r.PlayIndex = -1;
        // Clearing the nodes makes keys pressed during the prompt match nothing. The
        // PromptThenRecord step makes ContinueAfterPlay start recording once the prompt ends.
        r.MenuNodes.clear();
        r.VoiceStep = VoiceSteps::PromptThenRecord;
        if (node.contentFile.isEmpty())
            startMessage(engine, line); // no prompt before the message
        else
            engine.PlayPrompt(line, node.contentFile);
        return;
    case SubMenu:
        r.RepeatMenu = node.repeat_flag;
        m_menu.load(engine, line, node.lead_id, false);
        if (!r.MenuNodes.isEmpty())
            m_menu.playFirst(engine, line);
        return;
    case OpenMailbox:
        r.RepeatMenu = 0;
        m_menu.load(engine, line, node.lead_id, false);
        // The step is set after the load, so later keys go to boxNumberKey instead of the nodes
        // just loaded.
        r.VoiceStep = VoiceSteps::BoxNumber;
        if (!r.MenuNodes.isEmpty())
            m_menu.playFirst(engine, line);
        return;
    case ToMessageSystem:
        r.RepeatMenu = 1;
        r.VoiceStep = VoiceSteps::Menu;
        m_menu.load(engine, line, ReservedLead::MailboxMenu, false);
        // Unlike the other branches, this one plays without checking that the reserved level has
        // nodes.
        m_menu.playFirst(engine, line);
        return;
    case MarkHeard:
        m_mailbox.markHeard(engine, line);
        return;
    default:
        // Other types outside 11 to 15 do nothing.
        if (node.lead_type >= NextMessage && node.lead_type <= FirstMessage)
            m_mailbox.playMessage(engine, line, node.lead_type);
        return;
    }
}

void VoiceLineServices::transfer(LineEngine& engine, int line, const TSpeechLead& node, int voiceStep)
{
    LineRecord& r = engine.line(line);
    VoiceBox* box = engine.voiceBox();
    r.VoiceStep = voiceStep;
    // Clearing the play list and the nodes means that a late end of a prompt or a late key finds
    // nothing to play or choose.
    r.RepeatMenu = 0;
    r.PlayList.clear();
    r.PlayIndex = -1;
    // The steps run in this order: stop the prompt, flash the hook for 200 ms, wait a second, then
    // dial part_no on the same line.
    engine.stopPlaying(line);
    box->startFlash(r.LineIndex, TransferFlashMs, 1);
    engine.clock().pause(TransferDialPauseMs);
    box->startDial(r.LineIndex, node.part_no, 0);
    r.MenuNodes.clear();
}

void VoiceLineServices::startMessage(LineEngine& engine, int line)
{
    LineRecord& r = engine.line(line);
    r.VoiceStep = VoiceSteps::RecordingMessage;
    // A message is logged with call_type 2. The queued notice carries the line's box, its
    // recording file and the call id.
    r.CallType = 2;
    r.CallStatus = 0;
    r.LineState = S::RecordingMessage;
    r.StateTicks = 0;
    // The minute without input is counted from the start of the message, not from the last key.
    r.IdleTicks = 0;
    engine.StartTalk(line, true);
    r.PendingNotices.append(TSpeechNotice{r.LineBoxId, r.RecordFile, 0, r.CallId});
}

void VoiceLineServices::ContinueAfterPlay(LineEngine& engine, int line)
{
    LineRecord& r = engine.line(line);
    if (!servicesHoldLine(r.LineState))
        return;
    switch (r.VoiceStep) {
    case VoiceSteps::PromptThenRecord:
        startMessage(engine, line);
        return;
    case VoiceSteps::Welcome:
    case VoiceSteps::Greeting:
        r.RepeatMenu = 1;
        m_menu.load(engine, line,
                    r.VoiceStep == VoiceSteps::Welcome ? ReservedLead::Welcome : ReservedLead::MailboxMenu,
                    false);
        r.VoiceStep = VoiceSteps::Menu;
        // Set to -1 so that the increment below makes it 0, the first entry of the list.
        r.PlayIndex = -1;
        break;
    default:
        break;
    }
    r.IdleTicks = 0;
    ++r.PlayIndex;
    // For example, with three prompts, the end of the third makes PlayIndex 3. A notice call or
    // voice-job call then ends, while a menu only sets RepeatTimer and plays nothing more now.
    if (r.PlayIndex >= r.PlayList.size() && r.RepeatMenu) {
        if (r.VoiceStep == VoiceSteps::NoticeCall || r.VoiceStep == VoiceSteps::VoiceJobCall) {
            engine.FinishCall(line);
            return;
        }
        r.RepeatTimer = 1;
    }
    // The pause comes before the check, so it is taken even when no prompt follows.
    engine.clock().pause(PromptPauseMs);
    if (r.PlayIndex >= 0 && r.PlayIndex < r.PlayList.size())
        engine.PlayPrompt(line, r.PlayList.at(r.PlayIndex));
}

void VoiceLineServices::SetJobState(LineEngine& engine, int line, int value)
{
    m_outbound.SetJobState(engine, line, value);
}

void VoiceLineServices::engineStarted(LineEngine& engine)
{
    m_outbound.start(engine);
}

void VoiceLineServices::engineStopped(LineEngine& engine)
{
    m_outbound.stop(engine);
}
