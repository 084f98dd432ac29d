// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFrmClrFiles.h"

#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "maintenance/MaintenanceSchedule.h"
#include "maintenance/ui/MaintenanceSettingsBox.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString sizeText(double megabytes)
{
    // The number is right-aligned in 11 columns with two decimals, so labels line up; the grid
    // trims the padding.
    return QString::asprintf("%11.2f", megabytes);
}

} // namespace

// The calls with recordings, the first column a tick box.
class RecordingTickModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<RecordingCleanup::Row> rows)
    {
        // The reset makes views drop their selection and rows and ask for everything again.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Callers may change ticks through this reference, but must then call ticksChanged() so views
    // and listeners learn of it.
    QList<RecordingCleanup::Row>& rows() { return m_rows; }
    const QList<RecordingCleanup::Row>& rows() const { return m_rows; }
    // After the rows' ticks were changed outside the model.
    void ticksChanged()
    {
        // On an empty list the index range would be invalid, so nothing is emitted.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: valid parents have no children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const captions[] = {"客户名", "通话号码", "录音时间", "文件大小", "文件存放路径"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return {};
        return QString::fromUtf8(captions[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const RecordingCleanup::Row& row = m_rows.at(index.row());
        // Only column 0 carries a tick box; the tick is read from the row itself.
        if (role == Qt::CheckStateRole && index.column() == 0)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row.custName;
        case 1:
            return row.callTel;
        case 2:
            return row.startTime;
        case 3:
            // The size is in megabytes with two decimals, for example 1.5 becomes "1.50".
            return sizeText(row.fileSize).trimmed();
        default:
            return row.recFile;
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Column 0 becomes checkable. No column is made editable, so the texts stay read-only.
        return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= m_rows.size())
            return false;
        // Only Qt::Checked ticks the row; Unchecked or PartiallyChecked clears it. The dataChanged
        // signal reaches updateSelectedSize through the dialog's connection.
        m_rows[index.row()].ticked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    QList<RecordingCleanup::Row> m_rows;
};

TFrmClrFiles::TFrmClrFiles(QSqlDatabase db, MaintenanceServices services, QWidget* parent)
    : QDialog(parent), m_db(std::move(db)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("FrmClrFiles"));
    setWindowTitle(QStringLiteral("录音文件整理"));
    setWindowModality(Qt::WindowModal);
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);

    auto* dateRow = new QHBoxLayout;
    m_dateCheck = new QCheckBox(QStringLiteral("选择指定日期之前的文件："), this);
    m_dateCheck->setObjectName(QStringLiteral("ckDate"));
    // The date is disabled until its box is ticked; the toggled connection below enables it.
    m_date = ::dateBox(this, "edDate");
    m_date->setDate(m_services.now ? m_services.now().date() : QDate::currentDate());
    m_date->setEnabled(false);
    dateRow->addWidget(m_dateCheck);
    dateRow->addWidget(m_date);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    connect(m_dateCheck, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
    // The date shown counts as chosen as soon as the box is ticked.
    connect(m_dateCheck, &QCheckBox::toggled, this, &TFrmClrFiles::dateChosen);
    connect(m_date, &QDateEdit::dateChanged, this, &TFrmClrFiles::dateChosen);

    m_model = new RecordingTickModel(this);
    m_grid = readOnlyGrid(this, "lvFiles", m_model, QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    // Any tick change, from the grid or from ticksChanged(), recomputes the selected size.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TFrmClrFiles::updateSelectedSize);

    auto* sizes = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lbTotal"));
    m_selected = new QLabel(QStringLiteral("选中文件大小(MB)：0.0"), this);
    m_selected->setObjectName(QStringLiteral("lbSelected"));
    sizes->addWidget(m_total);
    sizes->addStretch();
    sizes->addWidget(m_selected);
    layout->addLayout(sizes);

    // The retention settings and the disk forecast appear only when a conf.ini service is given.
    if (m_services.conf) {
        layout->addWidget(new MaintenanceSettingsBox(MaintenanceSettingsBox::Part::RecordingRetention,
                                                     *m_services.conf, this));
        auto* forecast = new QLabel(this);
        forecast->setObjectName(QStringLiteral("lbForecast"));
        const QString data = m_services.dataFolder ? m_services.dataFolder() : QString();
        // -1 is passed to diskForecast when no free-space service exists.
        const qint64 free = m_services.freeSpaceMb ? m_services.freeSpaceMb(data) : -1;
        forecast->setText(RecordingRetention::diskForecast(
            m_db, m_services.now ? m_services.now() : QDateTime::currentDateTime(), free));
        layout->addWidget(forecast);
    }

    auto* buttons = new QHBoxLayout;
    QPushButton* all = namedButton(this, "btAll", QStringLiteral("全选"));
    QPushButton* none = namedButton(this, "btNone", QStringLiteral("全不选"));
    QPushButton* remove = namedButton(this, "btDelete", QStringLiteral("删除(&C)"));
    QPushButton* close = namedButton(this, "btExit", QStringLiteral("退出(&X)"));
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(remove, &QPushButton::clicked, this, &TFrmClrFiles::btDeleteClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    load();
}

void TFrmClrFiles::load()
{
    QString error;
    const auto rows = RecordingCleanup::load(m_db, &error);
    // A load failure shows the error and leaves an empty grid, whose total reads 0.00.
    if (!rows)
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Warning);
    m_model->setRows(rows.value_or(QList<RecordingCleanup::Row>()));
    // `false` sums every listed row, not only the ticked ones; the total is set here, when the
    // rows are loaded.
    m_total->setText(QStringLiteral("所有文件大小合计(MB)：") +
                     sizeText(RecordingCleanup::totalSize(m_model->rows(), false)));
}

QList<RecordingCleanup::Row> TFrmClrFiles::rows() const
{
    return m_model->rows();
}

QString TFrmClrFiles::totalText() const
{
    return m_total->text();
}

QString TFrmClrFiles::selectedText() const
{
    return m_selected->text();
}

void TFrmClrFiles::setTicked(int row, bool ticked)
{
    // Going through setData fires dataChanged, so the selected size follows, the same as a click
    // in the grid.
    m_model->setData(m_model->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TFrmClrFiles::tickAll(bool ticked)
{
    // Ticks are set directly and announced once for the whole column, not once for each row.
    for (RecordingCleanup::Row& row : m_model->rows())
        row.ticked = ticked;
    m_model->ticksChanged();
    updateSelectedSize();
}

void TFrmClrFiles::dateChosen()
{
    // Unticking the date box leaves the ticks as they are; only a ticked box applies the date.
    if (!m_dateCheck->isChecked())
        return;
    // tickBefore changes the rows' ticks from the chosen date; one signal then updates the views.
    RecordingCleanup::tickBefore(m_model->rows(), m_date->date());
    m_model->ticksChanged();
    updateSelectedSize();
}

void TFrmClrFiles::updateSelectedSize()
{
    m_selected->setText(QStringLiteral("选中文件大小(MB)：") +
                        sizeText(RecordingCleanup::totalSize(m_model->rows(), true)));
}

void TFrmClrFiles::btDeleteClick()
{
    const QString dataFolder = m_services.dataFolder ? m_services.dataFolder() : QString();
    QList<RecordingCleanup::Row> kept;
    QStringList problems;
    // The list is rebuilt from the rows left after deletion. Unticked rows are kept, and so is
    // each ticked row whose removal did not return Deleted, together with its error.
    for (const RecordingCleanup::Row& row : m_model->rows()) {
        if (!row.ticked) {
            kept.append(row);
            continue;
        }
        QString error;
        if (RecordingCleanup::remove(m_db, dataFolder, row, &error) != RecordingCleanup::Deletion::Deleted) {
            kept.append(row);
            problems.append(error);
        }
    }
    // Deleted rows leave the grid, and the reset drops the selection.
    m_model->setRows(kept);
    updateSelectedSize();
    // At most the first 10 problems are shown, one per line.
    if (!problems.isEmpty())
        Prompter::instance().message(this, QStringLiteral("提示"),
                                     problems.mid(0, 10).join(QLatin1Char('\n')), QMessageBox::Warning);
}
