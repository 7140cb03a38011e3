/*
 * A modal dialog for uploading voice files. A combo picks the language folder, a checkable list
 * holds the files, and a read-only log collects progress lines. showFiles fills the list with
 * every file checked, shows Upload and Close, hides OK and opens the dialog. Upload then emits
 * uploadRequested with the checked names and the chosen folder, and appendLog adds the lines that
 * follow. startCommand only shows an information message.
 */
#include "TMusic_Form.h"

#include "IUserInterface.h"
#include "TWorkspace.h"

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
    // targetFolder maps the combo's index 0, 1, 2 to its folders by position, so this item order
    // must match that folder table.
    m_voice->addItems({QStringLiteral("0-中文"), QStringLiteral("1-英文"), QStringLiteral("10-自定义")});
    lay->addWidget(m_voice);
    m_files = new QListWidget(this);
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
    connect(m_upload, &QPushButton::clicked, this,
            [this] { emit uploadRequested(checkedFiles(), targetFolder()); });
    resize(480, 420);
    applyLanguage();
}

void TMusic_Form::applyLanguage() {
    setWindowTitle(m_ws.str(750));
    m_upload->setText(m_ws.str(751));
    m_close->setText(m_ws.str(752));
}

void TMusic_Form::startCommand() {
    // The upload needs a logged-in session; until one reports a login the command stops here.
    m_ws.ui().info(m_ws.str(635));
}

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
    // open() shows the dialog window-modal and returns at once, so the caller keeps running while
    // the user picks files.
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

QString TMusic_Form::targetFolder() const {
    static const char* const folders[] = {"lang\\cn\\", "lang\\en\\", "lang\\cust\\"};
    // The index is bounded, so -1 (no current item) falls back to the first folder; e.g. index 2
    // gives lang\cust\.
    return QString::fromLatin1(folders[qBound(0, m_voice->currentIndex(), 2)]);
}
