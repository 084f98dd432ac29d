// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFrmLogin.h"

#include "core/ProgramValues.h"
#include "common/ui/Prompter.h"
#include "common/ui/ViewParts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog is frameless, so the stylesheet below draws its border and the mouse handlers let it
// be dragged; the session checks names and passwords against db.
TFrmLogin::TFrmLogin(QSqlDatabase db, ProgramValues& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_values(values), m_session(db)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("欢迎使用Quorvel"));
    setModal(true);
    setMinimumWidth(340);

    auto* frame = new QVBoxLayout(this);
    auto* product = new QLabel(values.ProductName, this);
    product->setObjectName(QStringLiteral("lbProduct"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel(QStringLiteral("版本: ") + values.FileVersion, this);
    version->setObjectName(QStringLiteral("lbVersion"));
    frame->addWidget(product);
    frame->addWidget(version, 0, Qt::AlignRight);

    auto* grid = new QGridLayout;
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cbUser"));
    m_user->setEditable(true);
    // The box is editable so a name that is not in the list can be typed, and NoInsert keeps typed
    // names out of the list.
    m_user->setInsertPolicy(QComboBox::NoInsert);
    m_user->addItems(UserAccounts::userNames(db));
    // When any users exist, the first one is preselected, so focus starts in the password box.
    if (m_user->count() > 0)
        m_user->setCurrentIndex(0);
    m_password = passwordBox(this, "edPassword");
    grid->addWidget(new QLabel(QStringLiteral("用 户"), this), 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密 码"), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    frame->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    m_login = new QPushButton(QStringLiteral("登录(&L)"), this);
    m_login->setObjectName(QStringLiteral("btLogin"));
    m_login->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // Exit is not auto-default, so Return never leaves the dialog through it.
    exit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(exit);
    frame->addLayout(buttons);
    setStyleSheet(QStringLiteral("TFrmLogin { border: 1px solid #777777; }"));

    connect(m_login, &QPushButton::clicked, this, &TFrmLogin::btLoginClick);
    connect(exit, &QPushButton::clicked, this, &TFrmLogin::btExitClick);
    // The filter goes on the combo's line edit, which is the widget that receives key presses.
    m_user->lineEdit()->installEventFilter(this);
    m_password->installEventFilter(this);
    if (m_user->currentText().isEmpty())
        m_user->setFocus();
    else
        m_password->setFocus();
}

bool TFrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks from the user box to the password box instead of logging in half-filled.
            if (watched == m_user->lineEdit()) {
                // A blank or whitespace-only name keeps focus where it is, but Return is still
                // consumed.
                if (!m_user->currentText().trimmed().isEmpty())
                    m_password->setFocus();
                return true;
            }
            // One Return after the password logs in: the login button is the dialog's default.
            if (watched == m_password) {
                // The check ignores surrounding spaces, but the login itself sends the password
                // untrimmed; a password of spaces only never logs in by Return.
                if (!m_password->text().trimmed().isEmpty())
                    m_login->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::showMessage(const QString& text)
{
    Prompter::instance().message(this, QStringLiteral("系统提示："), text, QMessageBox::Warning);
}

void TFrmLogin::btLoginClick()
{
    const auto outcome = m_session.logIn(m_user->currentText(), m_password->text());
    using Result = LoginSession::Result;
    switch (outcome.result) {
    case Result::LoggedIn:
        m_values.CurrentUserId = outcome.userId;
        m_values.CurrentUserName = outcome.userName;
        // m_leaving is set before accept so that a close arriving after acceptance goes through
        // closeEvent.
        m_leaving = true;
        accept();
        return;
    case Result::EmptyName:
    // An empty or unknown name sends focus back to the user box and leaves the password as typed.
    case Result::UnknownName:
        showMessage(outcome.message);
        m_user->setFocus();
        return;
    case Result::TooManyWrongPasswords:
        showMessage(outcome.message);
        // Leaving through btExitClick rejects the dialog, so run() ends the start with a null main
        // window.
        btExitClick();
        return;
    case Result::WrongPassword:
        showMessage(outcome.message);
        // The password is cleared so a wrong one is not sent again with a single Return.
        m_password->clear();
        m_password->setFocus();
        return;
    // A database error leaves both fields and the dialog as they are.
    case Result::DatabaseError:
        Prompter::instance().message(this, QStringLiteral("系统提示："), outcome.message,
                                     QMessageBox::Critical);
        return;
    }
}

void TFrmLogin::btExitClick()
{
    // The flag must be set first; otherwise the overridden reject below would ignore the call.
    m_leaving = true;
    QDialog::reject();
}

void TFrmLogin::reject()
{
    // Escape does not leave the login; only "退出" does.
    if (m_leaving)
        QDialog::reject();
}

void TFrmLogin::closeEvent(QCloseEvent* event)
{
    // Alt+F4 and the window manager's close do not get past the login either.
    if (!m_leaving)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFrmLogin::mousePressEvent(QMouseEvent* event)
{
    // Stores the cursor's offset from the frame's top-left corner. For example, pressing at
    // (500,300) with the frame at (450,280) gives an offset of (50,20); moving the cursor to
    // (600,400) moves the window to (550,380).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TFrmLogin::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}
