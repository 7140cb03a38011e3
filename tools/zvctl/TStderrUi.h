#pragma once
// The user interface of the command line: message boxes are printed on stderr (questions are
// answered Yes), the progress box is a line on stderr when stderr is a terminal, file dialogs
// cancel. Every message is also kept, so a command can report them.
#include "IUserInterface.h"

#include <QStringList>

class TStderrUi : public IUserInterface {
public:
    TStderrUi();

    int messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) override;
    void progressShow(const QString& title, const QString& text) override;
    void progressSet(int position) override;
    void progressClose() override;
    void statusText(const QString& text) override;
    QString openFileDialog(const QString& title, const QString& filter, const QString& dir) override;
    QStringList openFilesDialog(const QString& title, const QString& filter, const QString& dir) override;
    QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& dir) override;

    struct Message {
        MsgKind kind;
        QString text;
    };
    const QList<Message>& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

    // Messages are not printed while quiet (they are still kept).
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Status-line texts are printed only when verbose.
    void setVerbose(bool verbose) { m_verbose = verbose; }
    // The progress box is printed (on a terminal) unless switched off, e.g. while a command shows
    // progress of its own or writes JSON.
    void setProgressBox(bool on) { m_progressBox = on; }
    bool isTerminal() const { return m_terminal; }
    // A line of progress on a terminal, rewritten by the next one; messages clear it first.
    void progressLine(const QString& text);
    void endProgressLine() { clearProgressLine(); }

private:
    void clearProgressLine();

    QList<Message> m_messages;
    bool m_terminal = false;
    bool m_quiet = false;
    bool m_verbose = false;
    bool m_progressBox = true;
    bool m_progressLine = false;
    QString m_progressTitle;
};
