/*
 * Implements the program's IUserInterface with Qt widgets. When a recording UI is set, message
 * boxes and file dialogs return its answers and show nothing. Progress and status calls are passed
 * to the recorder and still reach the real progress box and status sink. The progress box is
 * created on first use with the main window as parent, and it disables ("covers") that window
 * while shown. A status set through a wording function keeps that function, so rewordStatus can
 * produce the text again in a new language. A plain status text drops the stored function.
 */
#include "TWidgetUi.h"

#include "TMessage_Form.h"
#include "TRecordingUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

TWidgetUi::TWidgetUi(QWidget* mainWindow) {
    setMainWindow(mainWindow);
}

// A box created while there was no main window has no parent, so it is deleted here. A parented
// box is deleted by its parent, and the QPointer is null once it is gone.
TWidgetUi::~TWidgetUi() {
    if (m_progress && !m_progress->parent()) delete m_progress.data();
}

// A box that already exists keeps its parent but covers the new window from now on.
void TWidgetUi::setMainWindow(QWidget* w) {
    m_main = w;
    if (m_progress) m_progress->setCovered(w);
}

// The box is created lazily, so a UI that never shows progress creates no dialog.
TMessage_Form* TWidgetUi::progressBox() {
    if (!m_progress) {
        m_progress = new TMessage_Form(m_main);
        m_progress->setCovered(m_main);
    }
    return m_progress;
}

// The recorder's answer is returned without any box being built.
int TWidgetUi::messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) {
    if (m_answers) return m_answers->messageBox(kind, text, title, buttons);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MsgKind::Information:
        icon = QMessageBox::Information;
        break;
    case MsgKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MsgKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MsgKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    // An empty title falls back to the application's display name.
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    QMessageBox::NoButton, m_main);
    if (buttons & Save) box.addButton(QMessageBox::Save);
    if (buttons & Discard) box.addButton(QMessageBox::Discard);
    if (buttons & Yes) box.addButton(QMessageBox::Yes);
    if (buttons & No) box.addButton(QMessageBox::No);
    if (buttons & Ok) box.addButton(QMessageBox::Ok);
    if (buttons & Cancel) box.addButton(QMessageBox::Cancel);
    // When no known flag is set (buttons is 0, for example), a lone OK is added so the box can
    // still be closed.
    if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
    // Enter on a question takes the cautious answer: Cancel, else No.
    if (buttons & Cancel)
        box.setDefaultButton(QMessageBox::Cancel);
    else if (buttons & No)
        box.setDefaultButton(QMessageBox::No);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Save:
        return Save;
    case QMessageBox::Discard:
        return Discard;
    default:
        // Closed by the title bar: the most cautious answer offered.
        if (buttons & Cancel) return Cancel;
        // For example, Yes|No closed from the title bar returns No, and Ok alone returns Ok.
        if (buttons & No) return No;
        return Ok;
    }
}

// Unlike messageBox, this does not return after the recorder: the real box is shown as well.
void TWidgetUi::progressShow(const QString& title, const QString& text) {
    if (m_answers) m_answers->progressShow(title, text);
    progressBox()->showBox(title, text);
}

void TWidgetUi::progressSet(int position) {
    if (m_answers) m_answers->progressSet(position);
    progressBox()->setPosition(position);
}

void TWidgetUi::progressClose() {
    if (m_answers) m_answers->progressClose();
    progressBox()->closeBox();
}

// The stored wording is cleared so that rewordStatus cannot overwrite this plain text later.
void TWidgetUi::statusText(const QString& text) {
    m_statusWord = nullptr;
    if (m_answers) m_answers->statusText(text);
    if (m_statusSink) m_statusSink(text);
}

void TWidgetUi::statusWorded(const std::function<QString()>& word) {
    // The wording is evaluated once now and kept, so rewordStatus can call it again after a
    // language change.
    const QString text = word();
    m_statusWord = word;
    if (m_answers) m_answers->statusText(text);
    if (m_statusSink) m_statusSink(text);
}

// This does nothing when the last status was plain text or when no sink is set.
void TWidgetUi::rewordStatus() {
    if (m_statusWord && m_statusSink) m_statusSink(m_statusWord());
}

// Splits on "|" into caption/pattern pairs. For example, "Music (*.pcm)|*.pcm;*.PCM" becomes
// "Music (*.pcm *.PCM)". "Text(*.txt)|" with no pattern becomes "Text (*.txt)", taken from inside
// the last parentheses. "All|" becomes "All (*)". The pairs are joined with ";;".
QString TWidgetUi::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // A pair where both parts are empty, such as one produced by a trailing "|", adds nothing.
        if (caption.isEmpty() && pattern.isEmpty()) continue;
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (caption.contains(QLatin1Char('('))) {
            // Qt reads the patterns from the last parentheses; keep the caption as the user sees it.
            const int open = caption.lastIndexOf(QLatin1Char('('));
            const QString shown = caption.left(open).trimmed();
            out << QStringLiteral("%1 (%2)").arg(shown, patterns.isEmpty() ? caption.mid(open + 1).chopped(1)
                                                                           : patterns);
        } else {
            out << QStringLiteral("%1 (%2)").arg(caption,
                                                 patterns.isEmpty() ? QStringLiteral("*") : patterns);
        }
    }
    return out.join(QStringLiteral(";;"));
}

QString TWidgetUi::openFileDialog(const QString& title, const QString& filter, const QString& dir) {
    if (m_answers) return m_answers->openFileDialog(title, filter, dir);
    // Qt returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(m_main, title, dir, qtFilter(filter));
}

QStringList TWidgetUi::openFilesDialog(const QString& title, const QString& filter, const QString& dir) {
    if (m_answers) return m_answers->openFilesDialog(title, filter, dir);
    return QFileDialog::getOpenFileNames(m_main, title, dir, qtFilter(filter));
}

QString TWidgetUi::saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                                  const QString& dir) {
    if (m_answers) return m_answers->saveFileDialog(title, filter, defaultExt, dir);
    QFileDialog dlg(m_main, title, dir, qtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The default suffix is passed without a leading dot: ".pcm" becomes "pcm".
    if (!defaultExt.isEmpty())
        dlg.setDefaultSuffix(defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
    // A cancelled dialog or an empty selection gives an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}
