#include "TRecordingUi.h"

int TRecordingUi::messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) {
    messages << Message{kind, text, title, buttons};
    // A queued answer wins even when it is not among the offered buttons.
    if (!nextButtons.isEmpty()) return nextButtons.dequeue();
    // `buttons` is a bit mask, so Yes is returned whenever its bit is set among the offered
    // buttons.
    if (buttons & Yes) return Yes;
    return Ok;
}

void TRecordingUi::progressShow(const QString& title, const QString& text) {
    // Title and text are recorded as one entry joined by '|', e.g. "Save|Writing".
    progressTitles << title + QLatin1Char('|') + text;
    progressVisible = true;
}

void TRecordingUi::progressSet(int position) {
    progressPositions << position;
    // A position of 100 or more counts as finished and hides the progress, as a close would.
    if (position >= 100) progressVisible = false;
}

void TRecordingUi::progressClose() {
    progressVisible = false;
}

void TRecordingUi::statusText(const QString& text) {
    statusTexts << text;
}

QString TRecordingUi::openFileDialog(const QString& title, const QString& filter, const QString& dir) {
    dialogs << title;
    dialogFilters << filter;
    dialogDirs << dir;
    return nextFiles.isEmpty() ? QString() : nextFiles.dequeue();
}

QStringList TRecordingUi::openFilesDialog(const QString& title, const QString& filter, const QString& dir) {
    dialogs << title;
    dialogFilters << filter;
    dialogDirs << dir;
    return nextFileLists.isEmpty() ? QStringList() : nextFileLists.dequeue();
}

QString TRecordingUi::saveFileDialog(const QString& title, const QString& filter, const QString&,
                                     const QString& dir) {
    dialogs << title;
    dialogFilters << filter;
    dialogDirs << dir;
    // Shares the `nextFiles` queue with openFileDialog, so answers are taken in call order across
    // both dialogs.
    return nextFiles.isEmpty() ? QString() : nextFiles.dequeue();
}

QStringList TRecordingUi::messageTexts() const {
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

bool TRecordingUi::hasMessage(const QString& text) const {
    return messageTexts().contains(text);
}

// Clears only the records; queued answers survive and still apply to the next calls.
void TRecordingUi::reset() {
    messages.clear();
    statusTexts.clear();
    progressPositions.clear();
    progressTitles.clear();
    progressVisible = false;
    dialogs.clear();
    dialogFilters.clear();
    dialogDirs.clear();
}
