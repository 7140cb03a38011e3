#pragma once
// The login dialog: host address, user name and password, and a waiting bar that advances every
// 300 ms while the switch is asked; at 100 the wait gives up with its message (the control's login
// is not cancelled, a later success still completes it).
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class TWorkspace;

class TLogin_Form : public QDialog {
    Q_OBJECT
public:
    explicit TLogin_Form(TWorkspace& ws, QWidget* parent = nullptr);

    void applyLanguage();
    // Opens the dialog (modal, without blocking the caller) with the stored login parameters.
    void showLogin();

    // Outcomes of the login, from the device session.
    void loginSucceeded();
    void loginFailed(const QString& errCode, const QString& errDesc);

    QLineEdit* hostEdit() const { return m_host; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_pwd; }
    QWidget* waitingPanel() const { return m_panel; }
    int waitPosition() const;
    bool waiting() const;

signals:
    void loginRequested(const QString& host, const QString& user, const QString& password);

private:
    void loginClicked();
    void tick();

    TWorkspace& m_ws;
    QLabel* m_labels[3];
    QLineEdit* m_host;
    QLineEdit* m_user;
    QLineEdit* m_pwd;
    QPushButton* m_login;
    QPushButton* m_cancel;
    QWidget* m_panel;
    QProgressBar* m_bar;
    QTimer* m_timer;
};
