#pragma once
// The login dialog: host address, user name and password, and the waiting bar of the device
// session's login (the session runs the 300 ms steps and the timeout message; the dialog shows them).
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class TWorkspace;

class TLogin_Form : public QDialog {
    Q_OBJECT
public:
    explicit TLogin_Form(TWorkspace& ws, QWidget* parent = nullptr);

    void applyLanguage();
    // Opens the dialog (modal, without blocking the caller) with the stored login parameters.
    void showLogin();

    // The device session's waiting panel and outcome.
    void showWait(bool shown, int position);
    void loginSucceeded();

    QLineEdit* hostEdit() const { return m_host; }
    QSpinBox* portEdit() const { return m_port; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_pwd; }
    QWidget* waitingPanel() const { return m_panel; }
    int waitPosition() const;
    void clickLogin() { loginClicked(); }

signals:
    void loginRequested(const QString& host, int port, const QString& user, const QString& password);

private:
    void loginClicked();
    void splitHostPort();

    TWorkspace& m_ws;
    QLabel* m_labels[4];
    QLabel* m_store; // where the password is kept
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
    QLineEdit* m_pwd;
    QPushButton* m_login;
    QPushButton* m_cancel;
    QWidget* m_panel;
    QProgressBar* m_bar;
};
