#pragma once
// The music upload dialog: the chosen .pcm files (each with a check mark), the voice library that
// names the switch's target folder, a log of the upload, and the upload, close and OK buttons.
#include <QDialog>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDeviceSession;
class TWorkspace;

class TMusic_Form : public QDialog {
    Q_OBJECT
public:
    explicit TMusic_Form(TWorkspace& ws, QWidget* parent = nullptr);

    void applyLanguage();
    void setSession(TDeviceSession* session);
    // The toolbar command.
    void startCommand();
    // Fills the list with the chosen files, all checked, and opens the dialog.
    void showFiles(const QStringList& files);
    void appendLog(const QString& line);

    QStringList checkedFiles() const;
    // "lang\cn\", "lang\en\" or "lang\cust\" for the voice library chosen.
    QString targetFolder() const;
    QListWidget* fileList() const { return m_files; }

private:
    TWorkspace& m_ws;
    TDeviceSession* m_session = nullptr;
    QListWidget* m_files;
    QComboBox* m_voice;
    QPlainTextEdit* m_log;
    QPushButton* m_upload;
    QPushButton* m_close;
    QPushButton* m_ok;
};
