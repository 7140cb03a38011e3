/*
 * Reports device transfer progress as one JSON progress object per file, as a single rewritten
 * terminal line, or both. The line is chosen once at construction, only when stderr is a terminal
 * and JSON is off. fileStarted resets the block state and blockDone updates it, and both redraw
 * the line. The destructor clears the line through finish.
 */
#include "TTransferProgress.h"

#include "TCliText.h"
#include "TJsonOut.h"
#include "TStderrUi.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QJsonObject>

TTransferProgress::TTransferProgress(const QString& command, TStderrUi& ui, const TJsonOut& out)
    : m_command(command), m_ui(ui), m_out(out), m_line(ui.isTerminal() && !out.json()) {}

TTransferProgress::~TTransferProgress() {
    finish();
}

QString TTransferProgress::line(const QString& command, const QString& remote, int position, int count,
                                int block, int blocks) {
    // The position is shown counting from 1; for example, position 1 of 14 reads 2/14.
    QString text = QStringLiteral("%1 %2 %3/%4").arg(command, remote).arg(position + 1).arg(count);
    double done = position;
    if (blocks > 0) {
        text += TextFill::fill(CliText::text(Txt::ProgressBlockOf), block, blocks);
        // Overall progress counts the finished files plus the fraction of the current one. For
        // example, position 1 of 14 at block 3 of 8 gives done 1.375, and 100 * 1.375 / 14
        // truncates to 9%.
        done += double(qMin(block, blocks)) / blocks;
    } else if (block > 0) {
        text += TextFill::fill(CliText::text(Txt::ProgressBlock), block);
    }
    // A zero count gives 0% instead of dividing by zero.
    const int percent = count > 0 ? qBound(0, int(100 * done / count), 100) : 0;
    return text + QStringLiteral(" %1%").arg(percent);
}

void TTransferProgress::show() {
    m_ui.progressLine(line(m_command, m_remote, m_position, m_count, m_block, m_blocks));
}

void TTransferProgress::fileStarted(const QString& remote, const QString& local, int position, int count,
                                    bool upload) {
    m_remote = remote;
    m_position = position;
    m_count = count;
    m_block = 0;
    // -1 marks the block count as unknown until the first blockDone.
    m_blocks = -1;
    if (m_out.json())
        m_out.put(QString(), QJsonObject{{QStringLiteral("type"), QStringLiteral("progress")},
                                         {QStringLiteral("command"), m_command},
                                         {QStringLiteral("direction"),
                                          upload ? QStringLiteral("upload") : QStringLiteral("download")},
                                         {QStringLiteral("file"), remote},
                                         {QStringLiteral("local"), local},
                                         {QStringLiteral("position"), position + 1},
                                         {QStringLiteral("count"), count}});
    if (m_line) show();
}

void TTransferProgress::blockDone(int block, int count) {
    m_block = block;
    m_blocks = count;
    // A terminal needs no more than a few rewrites a second.
    if (m_line && (!m_shown.isValid() || m_shown.elapsed() >= 100 || block == count)) {
        show();
        m_shown.start();
    }
}

void TTransferProgress::finish() {
    if (m_line) m_ui.endProgressLine();
}
