#pragma once
// The switch side of one maintenance connection: login in either flavour, the maintenance task,
// file upload ("4000"/"4100"/"4200", "4300" cancel), file download ("6000"/"6010" with "6019"
// blocks), reboot and activate. Files live under the root folder with their remote names, looked
// up without regard to case; names with ".." parts, absolute names and names outside the root are
// refused ("4011" on upload, "6002" on download). An upload is written to a temporary file and
// replaces the target only when "4200" arrives. File requests before the task is open are refused
// the same way.
#include "SwitchFrameReader.h"
#include "SwitchOptions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QFile;
class QTcpSocket;
class QTimer;
class SwitchAccounts;

class SwitchSession : public QObject {
    Q_OBJECT
public:
    SwitchSession(QTcpSocket* socket, const SwitchOptions& options, const SwitchAccounts& accounts,
                  QObject* parent = nullptr);
    ~SwitchSession() override;

    // False for names the switch refuses: empty, absolute, with a drive, "." or ".." parts, or
    // empty parts.
    static bool isSafeName(const QString& remote);
    // The file a safe remote name stands for under `root`, found without regard to case; empty when
    // it does not exist (or leads outside the root). With `create`, missing folders are made and
    // the path of a new file is returned.
    static QString resolve(const QString& root, const QString& remote, bool create);

signals:
    void line(const QString& text); // what happened, one line per event
    void rebooted();
    void activated();
    void finished();

private:
    void onReadyRead();
    void process(bool flushPartial);
    void handle(const QByteArray& frame);
    void handleLogin(const QByteArray& frame);
    void handleData(const QByteArray& frame, int mode);
    void upload(const QString& code, const QByteArray& frame, int mode);
    void download(const QString& code, const QByteArray& frame, int mode);

    // A matching --fail rule for this step; counts the step.
    const FailRule* failFor(const QString& step, const QString& name);
    // Applies the special codes; true when the caller must not answer normally.
    bool applyFail(const FailRule* rule, const QString& code, int mode);

    void send(const QByteArray& frame);
    void sendLoginReply(const QString& code, int mode);
    void sendStatus(const QString& code, const QString& subcode, int mode);
    void sendBlock(const QByteArray& data, int mode);
    void closeConnection();

    QTcpSocket* m_socket;
    const SwitchOptions& m_options;
    const SwitchAccounts& m_accounts;
    SwitchFrameReader m_reader;
    QTimer* m_quiet;

    int m_mode = 0;
    bool m_taskOpen = false;
    QString m_user;
    QHash<QString, int> m_stepCounts;

    // The upload is written beside its target and renamed over it at "4200".
    bool commitUpload();
    void cancelUpload();
    std::unique_ptr<QFile> m_upload;
    QString m_uploadTarget;
    QString m_uploadName;
    qint64 m_uploadBytes = 0;

    QByteArray m_download;
    QString m_downloadName;
    qsizetype m_downloadPos = 0;
    bool m_downloadOpen = false;
};
