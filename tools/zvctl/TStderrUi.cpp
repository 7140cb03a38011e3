/*
 * Implements the command-line user interface on stderr. Messages are recorded and then printed.
 * Progress is a single line, redrawn with a carriage return and an erase-to-end-of-line sequence.
 * A printed message or status text first erases any pending progress line, so the two never share
 * a line. m_progressLine tracks whether such a line is on screen, and the dialogs return empty
 * results.
 */
#include "TStderrUi.h"

#include "TCliText.h"
#include "TLanguage_Pack.h"
#include "TextKeys.h"

#include <cstdio>
#include <unistd.h>

namespace {
void printLine(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

// Before the workspace's pack is loaded (its own "Lang File Error!") there is no wording yet.
QString kindName(IUserInterface::MsgKind kind) {
    // Each message kind maps to a text key; any kind other than the three named ones falls to the
    // Question key.
    const int key = kind == IUserInterface::MsgKind::Information ? Txt::Information
                    : kind == IUserInterface::MsgKind::Warning   ? Txt::Warning1159
                    : kind == IUserInterface::MsgKind::Error     ? Txt::Error1160
                                                                 : Txt::Question;
    const QString word = CliText::text(key);
    return word == TLanguage_Pack::nullStr() ? QStringLiteral("message") : word;
}
} // namespace

TStderrUi::TStderrUi() : m_terminal(isatty(STDERR_FILENO) != 0) {}

void TStderrUi::clearProgressLine() {
    if (m_progressLine) {
        // The carriage return moves to column 0 and ESC[K erases to the end of the line, so the
        // next output starts on a blank line.
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_progressLine = false;
    }
}

int TStderrUi::messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) {
    m_messages.append({kind, text});
    if (!m_quiet) {
        clearProgressLine();
        QString line = kindName(kind) + QStringLiteral(": ");
        if (!title.isEmpty()) line += title + QStringLiteral(": ");
        printLine(line + text);
    }
    // Yes wins whenever it is offered, so questions are answered Yes. Otherwise Ok is returned if
    // offered, or else the buttons value comes back unchanged.
    if (buttons & Yes) return Yes;
    return buttons & Ok ? Ok : buttons;
}

void TStderrUi::progressShow(const QString& title, const QString& text) {
    m_progressTitle = text.isEmpty() ? title : text;
    progressSet(0);
}

void TStderrUi::progressSet(int position) {
    if (!m_progressBox) return;
    // The position is clamped to 0..100 and padded to width 3; for example, 7 prints as "  7%".
    progressLine(QStringLiteral("%1 %2%").arg(m_progressTitle).arg(qBound(0, position, 100), 3));
}

void TStderrUi::progressLine(const QString& text) {
    // Output that is not a terminal, or is quiet, gets no progress line, so m_progressLine stays
    // false and nothing needs clearing later.
    if (!m_terminal || m_quiet) return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "\r\033[K%s", bytes.constData());
    std::fflush(stderr);
    m_progressLine = true;
}

void TStderrUi::progressClose() {
    clearProgressLine();
    std::fflush(stderr);
}

void TStderrUi::statusText(const QString& text) {
    if (m_verbose && !m_quiet) {
        clearProgressLine();
        printLine(text);
    }
}

QString TStderrUi::openFileDialog(const QString&, const QString&, const QString&) {
    return {};
}
QStringList TStderrUi::openFilesDialog(const QString&, const QString&, const QString&) {
    return {};
}
QString TStderrUi::saveFileDialog(const QString&, const QString&, const QString&, const QString&) {
    return {};
}
