/*
 * Runs the music upload dialog, which offers a voice library, a checkable list of files and a log
 * of the upload. startCommand first checks for a logged-in session, then asks the workspace UI for
 * files, and showFiles fills the list, resets the buttons and opens the dialog. The Upload button
 * hands every row with its check state and the voice index to the session. setSession must come
 * before any upload: without a session Upload does nothing. Its connections feed the session's log
 * lines into the log and move the buttons from Upload/Close to OK as the upload starts and
 * completes.
 */
#include "TMusic_Form.h"

#include "IUserInterface.h"
#include "TDeviceSession.h"
#include "TMusicList.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMusic_Form::TMusic_Form(TWorkspace& ws, QWidget* parent) : QDialog(parent), m_ws(ws) {
    setObjectName(QStringLiteral("TMusic_Form"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    m_voice = new QComboBox(this);
    m_voice->addItems(TMusicList::voiceItems());
    lay->addWidget(m_voice);
    m_files = new QListWidget(this);
    // The stretch factors 2 and 1 give the file list two thirds of any extra height and the log
    // one third.
    lay->addWidget(m_files, 2);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    lay->addWidget(m_log, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_upload = new QPushButton(this);
    m_close = new QPushButton(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    buttons->addWidget(m_upload);
    buttons->addWidget(m_close);
    buttons->addWidget(m_ok);
    lay->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Every row goes into the list, checked or not, together with its check state. checkedFiles,
    // by contrast, returns only the checked rows.
    connect(m_upload, &QPushButton::clicked, this, [this] {
        if (!m_session) return;
        TMusicList list;
        for (int i = 0; i < m_files->count(); ++i)
            list.entries.append({m_files->item(i)->text(), m_files->item(i)->checkState() == Qt::Checked});
        // The combo index is the same index that targetFolder passes to TMusicList::voiceFolder.
        m_session->uploadMusic(list, m_voice->currentIndex());
    });
    resize(480, 420);
    // This runs last because applyLanguage sets the texts of buttons that must already exist.
    applyLanguage();
}

void TMusic_Form::applyLanguage() {
    setWindowTitle(m_ws.str(Txt::MusicDialogCaption));
    m_upload->setText(m_ws.str(Txt::Upload751));
    m_close->setText(m_ws.str(Txt::Close));
}

// The connections take this dialog as their context, so Qt drops them when either object is
// destroyed. Once an upload completes, Upload and Close disappear and only OK, which accepts, is
// left.
void TMusic_Form::setSession(TDeviceSession* session) {
    m_session = session;
    connect(session, &TDeviceSession::musicLogAdded, this, &TMusic_Form::appendLog);
    connect(session, &TDeviceSession::musicUploadStarted, this, [this] { m_upload->setEnabled(false); });
    connect(session, &TDeviceSession::musicUploadCompleted, this, [this] {
        m_upload->hide();
        m_close->hide();
        m_ok->show();
    });
}

void TMusic_Form::startCommand() {
    // Without a session or a login, the user gets a notice and no file dialog.
    if (!m_session || !m_session->isLoggedIn()) {
        m_ws.ui().info(m_ws.str(Txt::LogInBeforeUploadingMusic));
        return;
    }
    const QStringList files = m_ws.ui().openFilesDialog(m_ws.str(Txt::MusicDialogCaption),
                                                        m_ws.str(Txt::PCMMusicFilesPcmPcm), QString());
    // A cancelled file dialog returns an empty list, so the dialog is not opened.
    if (!files.isEmpty()) showFiles(files);
}

// This clears the state left by an earlier upload: an empty log, Upload and Close visible and
// enabled again, and OK hidden. open() shows the dialog modally and returns at once.
void TMusic_Form::showFiles(const QStringList& files) {
    m_files->clear();
    for (const QString& f : files) {
        auto* it = new QListWidgetItem(f, m_files);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    m_log->clear();
    m_upload->show();
    m_upload->setEnabled(true);
    m_close->show();
    m_close->setEnabled(true);
    m_ok->hide();
    open();
}

void TMusic_Form::appendLog(const QString& line) {
    m_log->appendPlainText(line);
}

QStringList TMusic_Form::checkedFiles() const {
    QStringList out;
    for (int i = 0; i < m_files->count(); ++i)
        if (m_files->item(i)->checkState() == Qt::Checked) out << m_files->item(i)->text();
    return out;
}

// The folder follows the combo's current index.
QString TMusic_Form::targetFolder() const {
    return TMusicList::voiceFolder(m_voice->currentIndex());
}
