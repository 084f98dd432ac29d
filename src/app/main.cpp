// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/Prompter.h"
#include "data/Database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QMainWindow>
#include <QStandardPaths>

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

    QString folder = parser.value(dataDirOption);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/quorvel");
    folder = QDir(folder).absolutePath() + QLatin1Char('/');

    QString error;
    auto database = Database::open(folder, DatabaseSetup{parser.isSet(demoOption), {}}, &error);
    if (!database) {
        Prompter::instance().message(nullptr, QStringLiteral("错误"), error, QMessageBox::Critical);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
