// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppContext.h"
#include "app/DataFolder.h"
#include "core/ProgramValues.h"
#include "app/ui/StartupSequence.h"
#include "app/ui/CustomersWiring.h"
#include "app/ui/TelephonyWiring.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ProcessRunner.h"
#include "common/TerminationSignals.h"
#include "common/ui/Prompter.h"
#include "data/Database.h"
#include "telephony/ui/TelephonyWorkspace.h"
#include "telephony/ui/TfrmFirst.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), QStringLiteral("Data folder"),
                                           QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Give a newly created database sample rows"));
    parser.addOption(dataDirOption);
    parser.addOption(demoOption);
    parser.process(app);

    const DataFolder folder(parser.value(dataDirOption));
    QString error;
    std::unique_ptr<Database> database;
    if (folder.ensureExists(&error))
        database = Database::open(folder.root(), DatabaseSetup{parser.isSet(demoOption), {}}, &error);
    if (!database) {
        Prompter::instance().message(nullptr, QStringLiteral("错误"), error, QMessageBox::Critical);
        return 1;
    }

    IniFile conf(folder.confIni());
    if (!conf.load())
        Prompter::instance().message(nullptr, QStringLiteral("警告"), conf.lastError(), QMessageBox::Warning);
    if (parser.isSet(demoOption) && database->wasCreated() && !conf.hasKey("other", "voicebox")) {
        // A demo shop gets simulated lines so that calls can be tried at once.
        conf.writeString("other", "voicebox", "sim");
        conf.writeInt("other", "simlines", 2);
    }
    ProgramValues values;
    values.ProgramFolder = folder.root();
    values.loadFromConf(conf);
    SystemClock clock;
    QProcessRunner processRunner;
    AppContext context{database.get(), &values, &conf, &clock, &processRunner};

    StartupSequence startup(context);
    // Declared after the start-up so the lines shut down before the main window goes.
    std::unique_ptr<TelephonyWorkspace> telephony;
    startup.setCreateWorkspace([&](TMainForm& mainForm) {
        telephony = startTelephony(context, mainForm);
        wireCustomers(context, mainForm, telephony.get());
    });
    // SIGTERM and SIGINT close the program without the exit question, the same careful way: the
    // loops end, and the lines finish their calls as the workspace goes.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [] { QCoreApplication::exit(0); });
    if (!startup.run())
        return termination.wasReceived() ? 0 : startup.exitCode();
    if (termination.wasReceived())
        return 0;
    return app.exec();
}
