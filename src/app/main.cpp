// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"
#include "app/ProgramStart.h"
#include "app/QtTranslations.h"
#include "app/ui/CalendarWiring.h"
#include "app/ui/CallLogWiring.h"
#include "app/ui/CatalogueWiring.h"
#include "app/ui/CustomersWiring.h"
#include "app/ui/MaintenanceWiring.h"
#include "app/ui/OrderViewsWiring.h"
#include "app/ui/OrdersWiring.h"
#include "app/ui/SalesStatisticsWiring.h"
#include "app/ui/SmsWiring.h"
#include "app/ui/StartupSequence.h"
#include "app/ui/TelephonyWiring.h"
#include "app/ui/TicketWiring.h"
#include "app/ui/VoiceWiring.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/ProcessRunner.h"
#include "common/TerminationSignals.h"
#include "common/ui/Prompter.h"
#include "core/AppContext.h"
#include "core/ProgramValues.h"
#include "data/Database.h"
#include "orders/TicketPrinting.h"
#include "telephony/ui/TelephonyWorkspace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>

#include <cstdio>

namespace {

// The options the program understands; one list for the text-only run and the real one.
struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("Data folder"),
                               QStringLiteral("DIR")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Give a newly created database sample rows")};
    QCommandLineOption checkStart{QStringLiteral("check-start"),
                                  QStringLiteral("Log in as the administrator with $QUORVEL_ADMIN_PASSWORD, "
                                                 "exit 0 once the main window is shown")};

    // addHelpOption and addVersionOption make the parser answer -h, --help, -v and --version
    // itself; asksOnlyForText has to recognise the same spellings to pick the run without a
    // display.
    CommandLine()
    {
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataDir);
        parser.addOption(demo);
        parser.addOption(checkStart);
    }
};

// --help and --version answer without a display: on a server, over ssh, in a package check.
bool asksOnlyForText(int argc, char** argv)
{
    // Starts at 1 so argv[0], the program path, is never taken for an option.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "-?" || argument == "--help" || argument == "--help-all" ||
            argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

void nameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    // The version comes from a build-time macro; name and version feed the --version output and
    // the line printed by the check start.
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        nameProgram();
        CommandLine commandLine;
        commandLine.parser.process(textOnly); // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    nameProgram();
    // Font and Qt translations are set before any widget exists, so every dialog, start-up errors
    // included, already uses them.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    installQtChinese();

    CommandLine commandLine;
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption& dataDirOption = commandLine.dataDir;
    const QCommandLineOption& demoOption = commandLine.demo;
    const QCommandLineOption& checkStartOption = commandLine.checkStart;
    // On an unknown option process() prints the error and exits, before the data folder is
    // touched.
    parser.process(app);

    // Proving an installation: nobody is at the screen, so messages go to standard error and the
    // program ends as soon as its main window stands.
    const bool checkStart = parser.isSet(checkStartOption);
    ConsolePrompter consolePrompter;
    // consolePrompter is declared outside the if so it lives until main returns; it is installed
    // before ProgramStart, so the start-up messages below go through it too.
    if (checkStart) {
        // Checked before anything opens the data folder, so a missing password ends the run at
        // once with exit code 1.
        if (qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD").isEmpty()) {
            std::fprintf(stderr,
                         "--check-start needs the administrator's password in QUORVEL_ADMIN_PASSWORD\n");
            return 1;
        }
        Prompter::install(&consolePrompter);
    }

    const DataFolder folder(parser.value(dataDirOption));
    ProgramStart start = ProgramStart::begin(folder, parser.isSet(demoOption));
    // A second running copy is reported as a warning and any other failed start as an error; both
    // end with the exit code the start chose.
    if (start.outcome() == ProgramStart::Outcome::AlreadyRunning) {
        Prompter::instance().message(nullptr, QStringLiteral("警告"), start.message(), QMessageBox::Warning);
        return start.exitCode();
    }
    if (start.outcome() != ProgramStart::Outcome::Started) {
        Prompter::instance().message(nullptr, QStringLiteral("错误"), start.message(), QMessageBox::Critical);
        return start.exitCode();
    }
    // Warnings do not stop the start; each is shown in turn before the configuration's own last
    // error.
    for (const QString& warning : start.warnings())
        Prompter::instance().message(nullptr, QStringLiteral("警告"), warning, QMessageBox::Warning);
    Database* database = start.database.get();
    IniFile& conf = *start.conf;
    if (!conf.lastError().isEmpty())
        Prompter::instance().message(nullptr, QStringLiteral("警告"), conf.lastError(), QMessageBox::Warning);
    // A value refused by the configuration reader is shown once, on the window thread, whichever
    // thread read it.
    conf.setProblemHandler([](const QString& problem) {
        // Queued to qApp, so the message box is built on the application's thread after the
        // current call has returned, not inside the reader.
        QMetaObject::invokeMethod(
            qApp,
            [problem] {
                Prompter::instance().message(nullptr, QStringLiteral("警告"), problem, QMessageBox::Warning);
            },
            Qt::QueuedConnection);
    });
    ProgramValues values;
    values.ProgramFolder = folder.root();
    values.loadFromConf(conf);
    SystemClock clock;
    QProcessRunner processRunner;
    // context holds plain pointers to these locals, so whatever keeps it must be gone before main
    // returns; the workspace objects below are declared later and so destroyed first.
    AppContext context{database, &values, &conf, &clock, &processRunner};

    StartupSequence startup(context);
    // The check start logs in without the dialog, using the same password checked above.
    if (checkStart)
        startup.setUnattendedLogin(qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD"));
    // Declared after the start-up so the lines shut down before the main window goes.
    std::unique_ptr<TicketWiring> tickets;
    std::unique_ptr<OrderViews> orderViews;
    std::unique_ptr<TelephonyWorkspace> telephony;
    // The lambda captures main's locals by reference; it runs inside startup.run() once the main
    // window exists and fills the three pointers declared above.
    startup.setCreateWorkspace([&](TMainForm& mainForm) {
        // Ticket printing starts first because the order views take its printer.
        tickets = startTicketPrinting(context, mainForm);
        // Every stored order goes through the order views: its ticket prints, today's list follows.
        orderViews = std::make_unique<OrderViews>(context, mainForm, tickets->printing.get());
        CallWindowOrders callWindowOrders = startOrders(context, mainForm, orderViews.get());
        callWindowOrders.hooks.pickCustomer =
            customerPicker(context, mainForm, orderViews.get(), orderViews->customerOrdersView());
        callWindowOrders.hooks.ordersView = orderViews->customerOrdersView();
        callWindowOrders.hooks.statisticsView = customerSalesView(context);
        callWindowOrders.hooks.smsView = smsCustomerView(context);
        // Maintenance is wired before telephony exists, so it gets a getter read when used; before
        // startTelephony returns, the getter yields null.
        wireMaintenance(context, mainForm, [&telephony] { return telephony.get(); });
        telephony = startTelephony(context, mainForm, callWindowOrders);
        // The recording hooks need the telephony object, so they can only be set after it is
        // created.
        orderViews->setRecordingHooks(orderRecordingHooks(context, *telephony));
        wireCalendar(context, mainForm,
                     customerEditorOpener(context, mainForm, orderViews.get(), orderViews->customerOrdersView()));
        wireCustomers(context, mainForm, orderViews.get(), orderViews->customerOrdersView());
        wireCallLog(context, mainForm, *telephony);
        wireVoiceScreens(context, mainForm, *telephony);
        wireCatalogue(context, mainForm);
        wireSalesStatistics(context, mainForm);
        // Placed last, after every screen that uses the order views has been wired.
        orderViews->placeInWorkspace();
    });
    startup.setStartSms([&context](TMainForm& mainForm) { wireSms(context, mainForm); });
    // SIGTERM and SIGINT close the program without the exit question, the same careful way: the
    // loops end, and the lines finish their calls as the workspace goes.
    TerminationSignals termination;
    // Leaving through QCoreApplication::exit(0) ends the event loop; wasReceived() below then
    // tells a signal apart from any other end.
    QObject::connect(&termination, &TerminationSignals::received, &app, [] { QCoreApplication::exit(0); });
    // A start that failed because a termination signal arrived still ends with code 0.
    if (!startup.run())
        return termination.wasReceived() ? 0 : startup.exitCode();
    // A signal that came during start-up ends the program before the event loop begins, even when
    // run() succeeded.
    if (termination.wasReceived())
        return 0;
    // The check start stops here with the main window up; the event loop is never entered.
    if (checkStart) {
        std::fprintf(stdout, "%s %s: main window shown\n", qPrintable(QApplication::applicationName()),
                     QUORVEL_VERSION);
        return 0;
    }
    return app.exec();
}
