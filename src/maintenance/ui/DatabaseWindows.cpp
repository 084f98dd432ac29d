// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/DatabaseWindows.h"

#include "common/ui/FileChooser.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "data/Database.h"
#include "maintenance/DatabaseMaintenance.h"
#include "maintenance/ui/BackgroundWork.h"
#include "maintenance/ui/MaintenanceSettingsBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString SystemCaption = QStringLiteral("系统提示：");
const QString DatabaseFilter = QStringLiteral("数据库文件(*.db)");
// How often a copy is made again when the program kept writing while it was made.
constexpr int CopyAttempts = 3;

// This is empty when no data-folder service is given; the BackupFiles helpers then get an empty
// folder.
QString dataFolderOf(const MaintenanceServices& services)
{
    return services.dataFolder ? services.dataFolder() : QString();
}

QDate todayOf(const MaintenanceServices& services)
{
    // The injected clock, when present, sets the date in the default backup name; otherwise the
    // system date is used.
    return services.now ? services.now().date() : QDate::currentDate();
}

// A caption over a file box with its browse button, as the three windows have it.
QLineEdit* fileRow(QDialog* dialog, QVBoxLayout* layout, const QString& caption, const char* boxName,
                   const QString& browseCaption, const std::function<void(QLineEdit*)>& browse)
{
    layout->addWidget(new QLabel(caption, dialog));
    auto* row = new QHBoxLayout;
    auto* box = new QLineEdit(dialog);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setMinimumWidth(380);
    row->addWidget(box, 1);
    QPushButton* button = namedButton(dialog, "btBrowse", browseCaption);
    // The browse callback receives the box it belongs to and fills it in itself. The dialog is the
    // connection's context, so the connection ends with the dialog.
    QObject::connect(button, &QPushButton::clicked, dialog, [box, browse] { browse(box); });
    row->addWidget(button);
    layout->addLayout(row);
    return box;
}

// The action button and "关闭" at the bottom right.
QPushButton* bottomRow(QDialog* dialog, QVBoxLayout* layout, const char* name, const QString& caption)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* action = namedButton(dialog, name, caption);
    QPushButton* close = namedButton(dialog, "btClose", QStringLiteral("关闭"));
    // Close only rejects. The caller connects the returned action button to its own handler.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(action);
    row->addWidget(close);
    layout->addLayout(row);
    return action;
}

void chooseBackupFile(QWidget* parent, QLineEdit* box, const MaintenanceServices& services)
{
    // The chooser opens in the backup folder and appends ".db" by default. Cancelling returns an
    // empty name and leaves the box untouched. The box shows native separators, which the handlers
    // convert back before use.
    const QString chosen = FileChooser::instance().saveFile(parent, QStringLiteral("请选择备份后的文件名"),
                                                            BackupFiles::folder(dataFolderOf(services)),
                                                            DatabaseFilter, QStringLiteral("db"));
    if (!chosen.isEmpty())
        box->setText(QDir::toNativeSeparators(chosen));
}

void prepareDialog(QDialog* dialog, const char* name, const QString& title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    // Only the main window waits: the call windows stay workable.
    dialog->setWindowModality(Qt::WindowModal);
}

// Refused is reported only when prepare sets its `refused` flag; any other false from prepare is
// Failed.
enum class Replacement
{
    Replaced,
    Refused,
    Failed,
};

// Prepares the new file in the background and puts it in place; prepared again when the program
// wrote to the database meanwhile, so that nothing committed before the switch is lost.
Replacement replaceDatabase(QWidget* parent, const QString& label, Database& database,
                            const std::function<bool(DatabaseReplacement&, const DatabaseSnapshot::Progress&,
                                                     QString* error, bool* refused)>& prepare,
                            QString* error)
{
    // One replacement object serves every attempt. Each pass prepares in the background, then
    // calls finish on the GUI thread with the open database. Changed means the database was
    // written meanwhile, so the loop prepares again. After three Changed outcomes the replacement
    // is discarded.
    DatabaseReplacement replacement(database.filePath());
    for (int attempt = 0; attempt < CopyAttempts; ++attempt) {
        bool refused = false;
        const bool prepared = runInBackground(parent, label, [&](const DatabaseSnapshot::Progress& progress) {
            return prepare(replacement, progress, error, &refused);
        });
        // A failed or refused preparation returns at once. `error` holds whatever prepare wrote
        // into it.
        if (!prepared)
            return refused ? Replacement::Refused : Replacement::Failed;
        switch (replacement.finish(database, error)) {
        case DatabaseReplacement::Outcome::Replaced:
            return Replacement::Replaced;
        case DatabaseReplacement::Outcome::Failed:
            replacement.discard();
            return Replacement::Failed;
        case DatabaseReplacement::Outcome::Changed:
            break;
        }
    }
    replacement.discard();
    *error = QStringLiteral("数据库一直在写入，请在空闲时再试。");
    return Replacement::Failed;
}

// The file box of the backup and compaction windows, prefilled with today's default backup name.
QLineEdit* backupFileRow(QDialog* dialog, QVBoxLayout* layout, const QString& caption,
                         const QString& browseCaption, const MaintenanceServices& services)
{
    // The lambda copies `services`, because it outlives this call while the parameter is only a
    // reference.
    QLineEdit* box =
        fileRow(dialog, layout, caption, "edFileName", browseCaption,
                [dialog, services](QLineEdit* shown) { chooseBackupFile(dialog, shown, services); });
    // The default name comes from the data folder and today's date, via the helpers above.
    box->setText(
        QDir::toNativeSeparators(BackupFiles::defaultFile(dataFolderOf(services), todayOf(services))));
    return box;
}

QString withReason(const QString& text, const QString& reason)
{
    // The reason goes on its own line, and only when there is one.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

} // namespace

// --------------------------------------------------------------------------------------------

TFrmBackup::TFrmBackup(MaintenanceServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    prepareDialog(this, "FrmBackup", QStringLiteral("数据备份"));
    auto* layout = new QVBoxLayout(this);
    m_file = backupFileRow(this, layout, QStringLiteral("请选择备份后的文件名"), QStringLiteral("浏览...."),
                           m_services);
    connect(bottomRow(this, layout, "btBackup", QStringLiteral("备份")), &QPushButton::clicked, this,
            &TFrmBackup::btBackupClick);
    // The settings box is added only when a conf.ini service is given. It goes at count() - 1,
    // which places it above the bottom button row.
    if (m_services.conf)
        layout->insertWidget(layout->count() - 1,
                             new MaintenanceSettingsBox(MaintenanceSettingsBox::Part::AutomaticBackup,
                                                        *m_services.conf, this));
}

void TFrmBackup::btBackupClick()
{
    // The text is trimmed and turned back to "/" separators, because the box shows native ones.
    const QString target = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (target.isEmpty()) {
        Prompter::instance().message(this, SystemCaption, QStringLiteral("请选择备份后的文件名"),
                                     QMessageBox::Warning);
        return;
    }
    // An existing target is overwritten only after the user agrees; declining ends the click with
    // nothing done.
    if (QFileInfo::exists(target) &&
        !Prompter::instance().ask(this, QStringLiteral("提示"), QStringLiteral("文件已经存在，是否覆盖？")))
        return;
    // The live path is read here on the GUI thread. The worker gets only file paths and never the
    // database object.
    const QString live = m_services.database->filePath();
    QString error;
    // The generic lambda converts to the std::function that runInBackground expects.
    const bool done = runInBackground(this, QStringLiteral("正在备份数据..."), [&](const auto& progress) {
        return backUpDatabase(live, target, progress, &error);
    });
    if (done)
        Prompter::instance().message(this, SystemCaption, QStringLiteral("备份成功！"),
                                     QMessageBox::Information);
    else
        Prompter::instance().message(this, SystemCaption, withReason(QStringLiteral("备份失败！"), error),
                                     QMessageBox::Warning);
}

// --------------------------------------------------------------------------------------------

TFrmRestore::TFrmRestore(MaintenanceServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    prepareDialog(this, "FrmRestore", QStringLiteral("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    m_folder = fileRow(this, layout, QStringLiteral("请选择备份文件存放的目录"), "edFolder",
                       QStringLiteral("浏览"), [this](QLineEdit* box) {
                           const QString chosen = FileChooser::instance().folder(
                               this, QStringLiteral("请选择备份文件存放的目录"),
                               QDir::fromNativeSeparators(box->text()));
                           if (chosen.isEmpty())
                               return;
                           box->setText(QDir::toNativeSeparators(chosen));
                           // A newly chosen folder is listed at once; a cancelled choice keeps the
                           // list as it is.
                           listFiles();
                       });
    m_folder->setText(QDir::toNativeSeparators(BackupFiles::folder(dataFolderOf(m_services))));
    // Folder paths typed into the box are listed when editing finishes.
    connect(m_folder, &QLineEdit::editingFinished, this, &TFrmRestore::listFiles);
    layout->addWidget(new QLabel(QStringLiteral("备份文件列表"), this));
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("lbFiles"));
    layout->addWidget(m_files, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("操作提示：先选择备份文件存放目录，然后选择备份文件进行恢复"), this));
    connect(bottomRow(this, layout, "btRestore", QStringLiteral("恢复")), &QPushButton::clicked, this,
            &TFrmRestore::btRestoreClick);
    listFiles();
}

void TFrmRestore::listFiles()
{
    m_files->clear();
    const QDir folder(QDir::fromNativeSeparators(m_folder->text().trimmed()));
    // The empty-text check is needed because QDir("") means the current directory, which always
    // exists and would list unrelated files.
    if (!m_folder->text().trimmed().isEmpty() && folder.exists())
        m_files->addItems(folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name));
}

void TFrmRestore::btRestoreClick()
{
    QListWidgetItem* chosen = m_files->currentItem();
    // A current item can exist without being selected, so both conditions are required.
    if (!chosen || !chosen->isSelected()) {
        Prompter::instance().message(this, SystemCaption, QStringLiteral("请选择要恢复的备份文件！"),
                                     QMessageBox::Warning);
        return;
    }
    // The folder box is read again at click time and joined with the chosen name.
    const QString candidate =
        QDir(QDir::fromNativeSeparators(m_folder->text().trimmed())).filePath(chosen->text());
    // The moment of the restore names the file that keeps the old database.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const QString keepAs = BackupFiles::beforeRestoreFile(dataFolderOf(m_services), now);
    QString error;
    const Replacement outcome = replaceDatabase(
        this, QStringLiteral("正在恢复数据..."), *m_services.database,
        [&](DatabaseReplacement& replacement, const auto& progress, QString* problem, bool* refused) {
            return replacement.prepareRestore(candidate, keepAs, progress, problem, refused);
        },
        &error);
    // Refused and Failed get the same message, with any reason appended.
    if (outcome != Replacement::Replaced) {
        Prompter::instance().message(this, SystemCaption,
                                     withReason(QStringLiteral("恢复失败，请重新进行恢复操作！"), error),
                                     QMessageBox::Warning);
        return;
    }
    Prompter::instance().message(this, SystemCaption,
                                 QStringLiteral("恢复成功,程序将关闭, 请重新运行该程序！"),
                                 QMessageBox::Information);
    // Only a successful restore closes the window and ends the program. After a failure the window
    // stays open for another try.
    accept();
    if (m_services.endProgram)
        m_services.endProgram();
}

// --------------------------------------------------------------------------------------------

TFrmCompress::TFrmCompress(MaintenanceServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    prepareDialog(this, "FrmCompress", QStringLiteral("压缩数据库"));
    auto* layout = new QVBoxLayout(this);
    m_file = backupFileRow(this, layout, QStringLiteral("压缩前将对数据进行备份，请选择备份文件名"),
                           QStringLiteral("浏览..."), m_services);
    connect(bottomRow(this, layout, "btCompress", QStringLiteral("压缩")), &QPushButton::clicked, this,
            &TFrmCompress::btCompressClick);
}

void TFrmCompress::btCompressClick()
{
    const QString backupFile = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (backupFile.isEmpty()) {
        Prompter::instance().message(this, SystemCaption, QStringLiteral("请选择备份文件名"),
                                     QMessageBox::Warning);
        return;
    }
    QString error;
    const Replacement outcome = replaceDatabase(
        this, QStringLiteral("正在压缩数据库..."), *m_services.database,
        [&](DatabaseReplacement& replacement, const auto& progress, QString* problem, bool*) {
            return replacement.prepareCompaction(backupFile, progress, problem);
        },
        &error);
    if (outcome == Replacement::Replaced)
        Prompter::instance().message(this, SystemCaption,
                                     QStringLiteral("整理数据成功, 程序将关闭, 请重新运行该程序!"),
                                     QMessageBox::Information);
    else
        Prompter::instance().message(
            this, SystemCaption,
            withReason(QStringLiteral("整理数据失败, 程序将关闭, 请重新运行该程序!"), error),
            QMessageBox::Warning);
    // The window closes and the program ends on failure as well as on success, as both messages
    // tell the user.
    accept();
    if (m_services.endProgram)
        m_services.endProgram();
}
