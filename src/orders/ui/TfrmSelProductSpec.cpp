// SPDX-License-Identifier: GPL-3.0-or-later
#include "orders/ui/TfrmSelProductSpec.h"

#include "common/ui/GridPainters.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"
#include "common/ui/WindowModal.h"
#include "orders/catalogue/SpecialRequirementPicker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// A single shared dialog for choosing special requirements, with an incremental search over a
// table backed by the picker model. instance creates it on first use. existing returns it without
// creating it, so other views can ask it to reload. The QPointer turns null once the dialog is
// destroyed, so the next instance call builds a new one. choose starts a choice and runs the
// dialog modally. accept commits any open editor and confirms, and requirementText and surcharge
// then read the result from the picker.
QPointer<TfrmSelProductSpec> TfrmSelProductSpec::s_instance;

// db and parent are used only when a new dialog is created. Later calls ignore them.
TfrmSelProductSpec* TfrmSelProductSpec::instance(QSqlDatabase db, QWidget* parent)
{
    if (!s_instance)
        s_instance = new TfrmSelProductSpec(std::move(db), parent);
    return s_instance;
}

TfrmSelProductSpec* TfrmSelProductSpec::existing()
{
    return s_instance;
}

TfrmSelProductSpec::TfrmSelProductSpec(QSqlDatabase db, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelProductSpec"));
    setWindowTitle(QStringLiteral("选择配料"));
    resize(460, 420);

    // The picker must exist before reloadList, which reads through it. Its refusals appear as
    // warnings over this dialog.
    m_picker = new SpecialRequirementPicker(std::move(db), this);
    connect(m_picker, &SpecialRequirementPicker::refused, this, [this](const QString& message) {
        Prompter::instance().message(this, QStringLiteral("提示"), message, QMessageBox::Warning);
    });
    reloadList();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("名称"));
    // Search text is capped at SearchTextLimit characters.
    m_search->setMaxLength(SearchTextLimit);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridSpec"));
    m_grid->setModel(m_picker);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start editing it directly.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    applyGridLook(m_grid);
    m_grid->horizontalHeader()->setSectionResizeMode(SpecialRequirementPicker::NameColumn,
                                                     QHeaderView::Stretch);
    // Incremental search on "名称": the first matching row becomes the current one.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Empty text gives -1, as does no match, and the current row then stays where it was.
        const int row = text.isEmpty() ? -1 : m_picker->findByName(text);
        if (row >= 0)
            m_grid->setCurrentIndex(m_picker->index(row, SpecialRequirementPicker::NameColumn));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = namedButton(this, "btOk", QStringLiteral("确定(&S)"));
    QPushButton* cancel = namedButton(this, "btCancel", QStringLiteral("取消(&C)"));
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelProductSpec::~TfrmSelProductSpec() = default;

bool TfrmSelProductSpec::choose()
{
    // beginChoice runs before the dialog is shown. Clearing the search emits textChanged with
    // empty text, which leaves the current row alone.
    m_picker->beginChoice();
    m_search->clear();
    return execWindowModal(*this) == QDialog::Accepted;
}

void TfrmSelProductSpec::accept()
{
    // An amount still being typed belongs to the confirmation.
    if (QWidget* editor = QApplication::focusWidget(); editor && m_grid->viewport()->isAncestorOf(editor)) {
        QAbstractItemDelegate* delegate = m_grid->itemDelegateForIndex(m_grid->currentIndex());
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // confirm runs before QDialog::accept ends the modal loop, so the result is ready when choose
    // returns.
    m_picker->confirm();
    QDialog::accept();
}

QString TfrmSelProductSpec::requirementText() const
{
    return m_picker->requirementText();
}

Money TfrmSelProductSpec::surcharge() const
{
    return m_picker->surcharge();
}

void TfrmSelProductSpec::reloadList()
{
    QString error;
    // A failed read is reported over this dialog.
    if (!m_picker->reload(&error))
        Prompter::instance().message(this, QStringLiteral("错误"), error, QMessageBox::Critical);
}
