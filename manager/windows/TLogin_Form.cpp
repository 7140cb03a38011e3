/*
 * Builds and runs a login dialog with host, port (1 to 65535, default 5003), user name and
 * password fields, a label for where the password is kept, and a hidden panel with a progress bar.
 * showLogin fills the fields from the workspace's loginParam and opens the dialog without blocking
 * the caller. The login button, Enter in the host, user or password field, and clickLogin all go
 * through loginClicked. loginClicked splits a "host:port" entry, then emits loginRequested. The
 * caller then drives the panel with showWait and closes the dialog with loginSucceeded.
 */
#include "TLogin_Form.h"

#include "TWorkspace.h"
#include "TextKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TLogin_Form::TLogin_Form(TWorkspace& ws, QWidget* parent) : QDialog(parent), m_ws(ws) {
    setObjectName(QStringLiteral("TLogin_Form"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The four labels are numbered by applyLanguage: 0 host, 1 user, 2 password, 3 port. The form
    // rows place label 3 second, beside the port.
    for (QLabel*& l : m_labels)
        l = new QLabel(this);
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("LoginHost"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("LoginPort"));
    m_port->setRange(1, 65535);
    m_port->setValue(5003);
    // "host:port" typed or pasted into the host field goes to the port field.
    connect(m_host, &QLineEdit::editingFinished, this, &TLogin_Form::splitHostPort);
    m_user = new QLineEdit(this);
    m_pwd = new QLineEdit(this);
    m_pwd->setEchoMode(QLineEdit::Password);
    form->addRow(m_labels[0], m_host);
    form->addRow(m_labels[3], m_port);
    form->addRow(m_labels[1], m_user);
    form->addRow(m_labels[2], m_pwd);
    lay->addLayout(form);
    // Where the password is kept (the desktop's secret store, or ini/sys.ini where none runs).
    m_store = new QLabel(this);
    m_store->setObjectName(QStringLiteral("passwordStore"));
    m_store->setWordWrap(true);
    lay->addWidget(m_store);
    m_panel = new QWidget(this);
    auto* pl = new QHBoxLayout(m_panel);
    pl->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(m_panel);
    m_bar->setRange(0, 100);
    pl->addWidget(m_bar);
    lay->addWidget(m_panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_login = new QPushButton(this);
    m_login->setDefault(true);
    m_cancel = new QPushButton(this);
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    // The waiting panel stays hidden until showWait shows it.
    m_panel->hide();
    setFixedSize(360, 260);
    connect(m_login, &QPushButton::clicked, this, &TLogin_Form::loginClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in any field acts as the login button.
    for (QLineEdit* e : {m_host, m_user, m_pwd})
        connect(e, &QLineEdit::returnPressed, this, &TLogin_Form::loginClicked);
    // The labels and buttons are created without text, so they are worded once here.
    applyLanguage();
}

void TLogin_Form::applyLanguage() {
    setWindowTitle(m_ws.str(Txt::Login700));
    m_labels[0]->setText(m_ws.str(Txt::SwitchAddress));
    m_labels[1]->setText(m_ws.str(Txt::UserNameLabel));
    m_labels[2]->setText(m_ws.str(Txt::PasswordLabel));
    m_labels[3]->setText(m_ws.str(Txt::Port1036));
    m_login->setText(m_ws.str(Txt::LogIn));
    m_cancel->setText(m_ws.str(Txt::Cancel));
    m_store->setText(m_ws.passwordStoreText());
}

void TLogin_Form::showLogin() {
    // Hides the waiting panel a previous attempt may have left shown.
    m_panel->hide();
    const TloginParam& p = m_ws.loginParam();
    m_host->setText(p.hostIP);
    m_port->setValue(p.hostPort);
    m_user->setText(p.longinName);
    m_pwd->setText(p.passWord);
    // The password-store text is read again each time the dialog opens.
    m_store->setText(m_ws.passwordStoreText());
    // QDialog::open shows the dialog window-modal and returns at once.
    open();
}

void TLogin_Form::splitHostPort() {
    // One colon only: an IPv6 address keeps its colons.
    const QString text = m_host->text().trimmed();
    // For example, "switch1:5004" becomes host "switch1" and port 5004. "fe80::1" has two colons
    // and is left as typed.
    if (text.count(QLatin1Char(':')) != 1) return;
    bool ok = false;
    const int port = text.section(QLatin1Char(':'), 1).toInt(&ok);
    // A port that is not a number or lies outside 1 to 65535, as in "switch1:99999", leaves both
    // fields unchanged.
    if (!ok || port < 1 || port > 65535) return;
    m_host->setText(text.section(QLatin1Char(':'), 0, 0));
    m_port->setValue(port);
}

void TLogin_Form::loginClicked() {
    // Splits again here so a "host:port" entry is handled even when editingFinished has not yet
    // fired, as with clickLogin.
    splitHostPort();
    emit loginRequested(m_host->text().trimmed(), m_port->value(), m_user->text(), m_pwd->text());
}

void TLogin_Form::showWait(bool shown, int position) {
    // The bar's position is set even when the panel is being hidden.
    m_bar->setValue(position);
    m_panel->setVisible(shown);
}

void TLogin_Form::loginSucceeded() {
    m_panel->hide();
    // A success reported after the dialog has closed does not accept it again.
    if (isVisible()) accept();
}

int TLogin_Form::waitPosition() const {
    return m_bar->value();
}
