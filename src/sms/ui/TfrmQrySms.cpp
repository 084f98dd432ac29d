// SPDX-License-Identifier: GPL-3.0-or-later
#include "sms/ui/TfrmQrySms.h"

#include "common/ui/DateRangeQueryBar.h"
#include "common/ui/GridLayoutFile.h"
#include "common/ui/GridPrinter.h"
#include "common/ui/HistoryComboBox.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "customers/ui/TfrmNewCust.h"
#include "sms/SmsRecordModel.h"
#include "sms/SmsText.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The section name under which GridLayoutFile keeps this grid's header layout; restoreLayout and
// saveLayout both pass it, so a saved layout is read back from the same section.
const QString LayoutSection = QStringLiteral("gridSms");
} // namespace

TfrmQrySms::TfrmQrySms(const QSqlDatabase& db, SmsRecordHooks hooks, QWidget* parent)
    : QWidget(parent), m_db(db), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmQrySms"));
    setWindowTitle(QStringLiteral("短信查询"));
    m_model = new SmsRecordModel(m_db, this);
    // ExtendedSelection lets several rows be picked at once, which deleteRecords needs because it
    // walks selectedRows(); every other menu action uses only the current row.
    m_grid = readOnlyGrid(this, "gridSms", m_model, QAbstractItemView::ExtendedSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Columns can be dragged into another order, and that header state is what restoreLayout and
    // saveLayout carry through GridLayoutFile.
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->setColumnWidth(SmsRecordModel::Time, 150);
    m_grid->setColumnWidth(SmsRecordModel::Content, 300);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("lbTotal"));

    // The bar is handed two callbacks, btFindClick and printGrid. Its date and text inputs are
    // kept as members so the query and the print title read them directly.
    auto* bar = new DateRangeQueryBar(
        this, [this] { btFindClick(); }, [this] { printGrid(); });
    m_start = bar->start;
    m_end = bar->end;
    m_name = bar->name;
    m_number = bar->number;

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmSms"));
    m_menu->setToolTipsVisible(true);
    // Each action gets an object name so that menuEntry can find it again with findChild;
    // prepareContextMenu enables and disables the entries through those names, so a renamed entry
    // must be renamed in both places.
    auto entry = [this](const char* name, const QString& caption, void (TfrmQrySms::*run)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
    };
    entry("acAddCust", QStringLiteral("添加客户资料"), &TfrmQrySms::addCustomer);
    entry("acEditCust", QStringLiteral("修改客户资料"), &TfrmQrySms::editCustomer);
    m_menu->addSeparator();
    entry("acDial", QStringLiteral("自动拨号"), &TfrmQrySms::dialNumber);
    entry("acSendAgain", QStringLiteral("再次发送短信"), &TfrmQrySms::sendAgain);
    entry("acReply", QStringLiteral("回复短信"), &TfrmQrySms::reply);
    m_menu->addSeparator();
    entry("acDelete", QStringLiteral("删除短信记录"), &TfrmQrySms::deleteRecords);
    // The entries are recomputed just before each popup because the current row can change between
    // right clicks. The position arrives in viewport coordinates, which is why it is mapped
    // through the viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        prepareContextMenu();
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewTitle(QStringLiteral("短信查询"), this));
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    // With the hook set, the first range follows the date the hook supplies; otherwise it follows
    // the system date. For example, a today on the 10th gives the range 3rd to 10th.
    const QDate today = m_hooks.today ? m_hooks.today() : QDate::currentDate();
    m_start->setDate(today.addDays(-7));
    m_end->setDate(today);
    m_footer->setText(footerText());
    // Sets the entries for the current row and hooks, so the menu starts in a consistent state
    // before the first right click.
    prepareContextMenu();
}

void TfrmQrySms::btFindClick()
{
    SmsRecordCriteria criteria;
    criteria.start = m_start->date();
    criteria.end = m_end->date();
    criteria.name = m_name->currentText();
    criteria.number = m_number->currentText();
    QString error;
    // A failed query only shows the engine's text. The history and the footer below are still
    // updated, and the footer then shows whatever total the model reports.
    if (!m_model->setCriteria(criteria, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    m_name->remember();
    m_number->remember();
    m_footer->setText(footerText());
}

QString TfrmQrySms::footerText() const
{
    return QStringLiteral("短信总条数:") + QString::number(m_model->totalRows());
}

QString TfrmQrySms::printTitle() const
{
    return m_start->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") +
           m_end->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 的短信记录");
}

void TfrmQrySms::restoreLayout(const QString& path)
{
    GridLayoutFile::restore(m_grid->horizontalHeader(), path, LayoutSection);
}

void TfrmQrySms::saveLayout(const QString& path) const
{
    GridLayoutFile::save(m_grid->horizontalHeader(), path, LayoutSection);
}

QAction* TfrmQrySms::menuEntry(const char* name) const
{
    return m_menu->findChild<QAction*>(QString::fromLatin1(name));
}

const SmsRecordRow* TfrmQrySms::currentRow() const
{
    // currentIndex().row() is -1 when no cell is current; every caller treats a null result as "no
    // row" and does nothing.
    return m_model->rowAt(m_grid->currentIndex().row());
}

void TfrmQrySms::prepareContextMenu()
{
    const bool any = currentRow() != nullptr;
    const auto enable = [this](const char* name, bool on) { menuEntry(name)->setEnabled(on); };
    enable("acAddCust", any);
    enable("acEditCust", any);
    enable("acDial", any && m_hooks.dial);
    enable("acSendAgain", any && m_hooks.sendAgain);
    // Reply also runs through the sendAgain hook, so it follows that hook's presence rather than a
    // hook of its own.
    enable("acReply", any && m_hooks.sendAgain);
    // An unset hook counts as "not administrator", so without it nobody can delete records.
    const bool administrator = m_hooks.isAdministrator && m_hooks.isAdministrator();
    enable("acDelete", any && administrator);
    // A non-administrator sees why the entry is greyed out; setToolTipsVisible above is what makes
    // this text appear in the menu.
    menuEntry("acDelete")
        ->setToolTip(administrator ? QString() : QStringLiteral("只有系统管理员可以删除短信记录"));
}

void TfrmQrySms::addCustomer()
{
    const SmsRecordRow* row = currentRow();
    if (!row)
        return;
    TfrmNewCust editor(m_db, m_hooks.customers, this);
    editor.startNewWithNumber(row->PhoneNumber.trimmed());
    editor.setWindowTitle(QStringLiteral("新增客户资料"));
    execWindowModal(editor); // the editor stores the customer itself
}

void TfrmQrySms::editCustomer()
{
    const SmsRecordRow* row = currentRow();
    if (!row)
        return;
    // A copy is taken so that the message's index and number used after the modal editor closes do
    // not depend on the model's storage.
    const SmsRecordRow message = *row;
    // A number with no matching customer ends the action silently; "添加客户资料" is the entry that
    // creates one.
    const std::optional<int> custId = SmsRecordLog::customerWithNumber(m_db, message.PhoneNumber);
    if (!custId)
        return;
    TfrmNewCust editor(m_db, m_hooks.customers, this);
    if (!editor.startEdit(*custId))
        return;
    editor.setWindowTitle(QStringLiteral("修改客户资料"));
    if (execWindowModal(editor) != QDialog::Accepted)
        return;
    QString error;
    // Only after the editor is accepted is the stored message given the customer's edited name.
    // The grid is refreshed even when this fails, so it always shows what is actually stored.
    if (!SmsRecordLog::setName(m_db, message.SmsIndex, editor.customer().cust_name, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    m_model->refresh();
    m_footer->setText(footerText());
}

void TfrmQrySms::dialNumber()
{
    if (const SmsRecordRow* row = currentRow(); row && m_hooks.dial)
        m_hooks.dial(row->PhoneNumber.trimmed());
}

void TfrmQrySms::sendAgain()
{
    if (const SmsRecordRow* row = currentRow(); row && m_hooks.sendAgain)
        m_hooks.sendAgain(this, row->PhoneNumber.trimmed(), SmsText::fromOneLine(row->SmsContent));
}

void TfrmQrySms::reply()
{
    if (const SmsRecordRow* row = currentRow(); row && m_hooks.sendAgain)
        m_hooks.sendAgain(this, row->PhoneNumber.trimmed(), QString());
}

void TfrmQrySms::deleteRecords()
{
    // The permission is checked again here, not just through the disabled entry, because this slot
    // is public and can be called directly.
    if (!m_hooks.isAdministrator || !m_hooks.isAdministrator())
        return;
    QList<qint64> indexes;
    // Only selected rows that the model can map to a loaded row are collected. For example, three
    // selected rows give "3" in the question below.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        if (const SmsRecordRow* row = m_model->rowAt(index.row()))
            indexes << row->SmsIndex;
    if (indexes.isEmpty())
        return;
    if (!Prompter::instance().ask(this, QStringLiteral("提示"),
                                  QStringLiteral("确定要删除选中的%1条短信记录吗？").arg(indexes.size()),
                                  QMessageBox::Question))
        return;
    QString error;
    if (!SmsRecordLog::remove(m_db, indexes, &error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
    // Refreshes even after a failed delete, so the grid and the footer match what remains in the
    // database.
    m_model->refresh();
    m_footer->setText(footerText());
}

void TfrmQrySms::printGrid()
{
    // Loads every remaining row into the model before the preview, because the preview prints from
    // the grid's rows.
    m_model->fetchAll();
    GridPrinter::previewGrid(m_grid, printTitle(), this);
}
