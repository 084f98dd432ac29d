// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TelephonyWorkspace.h"

#include "common/ui/Prompter.h"
#include "common/ui/WindowModal.h"
#include "core/AppContext.h"
#include "core/UserRights.h"
#include "telephony/CallLogRepository.h"
#include "telephony/EngineStartup.h"
#include "telephony/LineEngine.h"
#include "telephony/SipVoiceBox.h"
#include "telephony/VoiceBox.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TfrmSysConf.h"

// Only the references and the host are kept here; the box, the engine and the call windows are
// made in start().
TelephonyWorkspace::TelephonyWorkspace(AppContext& context, LineBar& bar, EngineDisplay& display, QWidget* host)
    : m_context(context), m_bar(bar), m_display(display), m_host(host)
{
}

TelephonyWorkspace::~TelephonyWorkspace()
{
    // The lines are stopped first, while the call windows, the engine and the box they use still
    // exist. The rest is then freed in that order, so the call windows go before the start-up
    // whose area codes they point to.
    shutdown();
    m_windows.reset();
    m_startup.reset();
    m_engine.reset();
    m_box.reset();
}

void TelephonyWorkspace::setVoiceServices(std::unique_ptr<VoiceServices> voice)
{
    // After start() the call is ignored and `voice` is dropped with it, so the engine keeps the
    // services it was built with.
    if (!m_engine)
        m_voice = std::move(voice);
}

void TelephonyWorkspace::setRecordingCleanup(std::function<void()> open)
{
    m_recordingCleanup = std::move(open);
    // Before start() the hook is only stored, and start() hands it to the start-up. After start()
    // it also replaces the start-up's copy, so a late call still takes effect.
    if (m_startup)
        m_startup->hooks().openRecordingCleanup = m_recordingCleanup;
}

bool TelephonyWorkspace::start()
{
    // A second start() is refused and returns false, the same value as a failed start-up.
    if (m_engine)
        return false;
    QString error;
    m_box = createConfiguredVoiceBox(m_context, &error);
    // A null box with an empty error goes on silently. The engine is then built with no box.
    if (!m_box && !error.isEmpty())
        Prompter::instance().message(m_host, QStringLiteral("错误"), error, QMessageBox::Warning);

    m_callLog = std::make_unique<CallLogRepository>(m_context.db());
    // Without voice services set, the engine gets the null services, and every call is taken as a
    // plain line.
    if (!m_voice)
        m_voice = std::make_unique<NullVoiceServices>();
    m_engine = std::make_unique<LineEngine>(m_box.get(), *m_context.clock, m_context.db(), *m_callLog,
                                            *m_voice, m_display, EngineSettings{});

    // A SIP line that cannot register says why where the operator looks.
    if (auto* sip = dynamic_cast<SipVoiceBox*>(m_box.get()))
        sip->setStatusReporter([engine = m_engine.get()](const QString& text) { engine->reportLineProblem(text); });

    StartupHooks hooks;
    hooks.showMessage = [this](const QString& caption, const QString& text) {
        Prompter::instance().message(m_host, caption, text, QMessageBox::Warning);
    };
    hooks.openFirstRunSettings = [this] { openTelephoneSettings(TfrmSysConf::OtherPage); };
    hooks.openRecordingCleanup = m_recordingCleanup;
    m_startup = std::make_unique<EngineStartup>(m_context, m_box.get(), *m_engine, m_bar, std::move(hooks));

    // The area codes belong to the start-up. The destructor frees the call windows before the
    // start-up, so this pointer never outlives the cache.
    m_windows = std::make_unique<InCallWindowFactory>(m_context, m_host, m_orderWindows, m_callWindowHooks);
    m_windows->setAreaCodes(&m_startup->AreaCodes());
    return m_startup->StartEngine(*m_windows);
}

void TelephonyWorkspace::shutdown()
{
    // This is a no-op before start() and after the first run. The flag is set before the callback,
    // so a call made from inside it returns at once.
    if (m_shutDown || !m_startup)
        return;
    m_shutDown = true;
    if (m_beforeShutdown)
        m_beforeShutdown();
    m_startup->ShutdownEngine();
}

void TelephonyWorkspace::openTelephoneSettings(int page)
{
    if (!UserRights::isAdministrator(m_context.values)) {
        Prompter::instance().message(m_host, QStringLiteral("提示"), UserRights::adminOnlyMessage(),
                                     QMessageBox::Warning);
        return;
    }
    // An engine with no lines counts as having no voice box, and the settings dialog is then
    // refused.
    if (!m_engine || !m_startup || m_engine->LineCount() <= 0) {
        Prompter::instance().message(m_host, QStringLiteral("提示"),
                                     QStringLiteral("对不起，没有USB电话语音盒，无法对电话进行设置！"),
                                     QMessageBox::Warning);
        return;
    }
    TfrmSysConf dialog(m_context, *m_engine, m_startup->settings(), m_host, TfrmSysConf::Page(page));
    execWindowModal(dialog);
}

TelephoneSettings* TelephonyWorkspace::telephoneSettings() const
{
    // This is null before start(). After that it points into the start-up, which lives until the
    // destructor.
    return m_startup ? &m_startup->settings() : nullptr;
}

const AreaCodeCache& TelephonyWorkspace::AreaCodes() const
{
    // Before start() a shared static empty cache is returned, so the reference is always valid.
    static const AreaCodeCache none;
    return m_startup ? m_startup->AreaCodes() : none;
}
