// SPDX-License-Identifier: GPL-3.0-or-later
#include "telephony/ui/TelephonyWorkspace.h"

#include "core/AppContext.h"
#include "common/ui/Prompter.h"
#include "telephony/CallLogRepository.h"
#include "telephony/EngineStartup.h"
#include "telephony/LineEngine.h"
#include "telephony/VoiceBox.h"
#include "telephony/VoiceServices.h"
#include "telephony/ui/InCallWindowFactory.h"
#include "telephony/ui/TfrmFirst.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TelephonyWorkspace::TelephonyWorkspace(AppContext& context, LineBar& bar, EngineDisplay& display,
                                       QMdiArea* area, QWidget* mainWindow)
    : m_context(context), m_bar(bar), m_display(display), m_area(area), m_mainWindow(mainWindow)
{
}

TelephonyWorkspace::~TelephonyWorkspace()
{
    if (m_first) {
        m_first->shutdownEngine();
        QWidget* doomed = m_first.data();
        if (auto* frame = qobject_cast<QMdiSubWindow*>(doomed->parentWidget()))
            doomed = frame;
        delete doomed;
    }
    m_windows.reset();
    m_engine.reset();
    m_box.reset();
}

bool TelephonyWorkspace::start()
{
    if (m_engine)
        return false;
    QString error;
    m_box = createConfiguredVoiceBox(m_context, &error);
    if (!m_box && !error.isEmpty())
        Prompter::instance().message(m_mainWindow, QStringLiteral("错误"), error, QMessageBox::Warning);

    m_callLog = std::make_unique<CallLogRepository>(m_context.db());
    // The voice menu and the mailboxes come with their own part of the program; until then the
    // lines take calls as plain lines.
    m_voice = std::make_unique<NullVoiceServices>();
    m_engine = std::make_unique<LineEngine>(m_box.get(), *m_context.clock, m_context.db(), *m_callLog,
                                            *m_voice, m_display, EngineSettings{});

    auto* first = new TfrmFirst(m_context, *m_engine, m_box.get(), m_bar);
    m_first = first;
    if (m_area) {
        // The workspace lives as long as the program: it has no close button and stays maximised.
        QMdiSubWindow* frame =
            m_area->addSubWindow(first, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        frame->showMaximized();
    }
    m_windows = std::make_unique<InCallWindowFactory>(m_context, m_mainWindow, m_orderWindows);
    m_windows->setAreaCodes(&first->AreaCodes());
    return first->startEngine(*m_windows);
}
