#pragma once
// Hands every user-interface call on to the program's interface and counts the message boxes, so
// the library manager can tell whether a table has already told the user about a failure. The
// errors and warnings are kept too, so an open can tell whether a library loaded cleanly.
#include "IUserInterface.h"

#include <QList>

class TForwardingUi : public IUserInterface {
public:
    explicit TForwardingUi(IUserInterface& target) : m_target(&target) {}

    int messageCount() const { return m_messages; }
    struct Shown {
        int index; // messageCount() before it was shown
        MsgKind kind;
        QString text;
    };
    // The error and warning boxes shown since messageCount() was `mark`.
    QList<Shown> problemsSince(int mark) const {
        QList<Shown> out;
        for (const Shown& s : m_problems)
            if (s.index >= mark) out.append(s);
        return out;
    }

    // The text of the last box shown, of any kind.
    const QString& lastText() const { return m_lastText; }

    int messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) override {
        m_lastText = text;
        if (kind == MsgKind::Error || kind == MsgKind::Warning) {
            // Only the last ones are ever asked for; a long window session keeps a bounded list.
            if (m_problems.size() >= kKeptProblems) m_problems.removeFirst();
            m_problems.append({m_messages, kind, text});
        }
        ++m_messages;
        // A notice while holding is kept for whoever lists them afterwards; a question still goes.
        if (m_holding && (kind == MsgKind::Error || kind == MsgKind::Warning) && buttons == Ok) return Ok;
        return m_target->messageBox(kind, text, title, buttons);
    }
    // While held, error and warning notices are kept (problemsSince) instead of shown: an open
    // lists what the tables said while reading as findings, in one list, not one box each.
    void setHolding(bool holding) { m_holding = holding; }
    void progressShow(const QString& title, const QString& text) override {
        m_target->progressShow(title, text);
    }
    void progressSet(int position) override { m_target->progressSet(position); }
    void progressClose() override { m_target->progressClose(); }
    void statusText(const QString& text) override { m_target->statusText(text); }
    void statusWorded(const std::function<QString()>& word) override { m_target->statusWorded(word); }
    QString openFileDialog(const QString& title, const QString& filter, const QString& dir) override {
        return m_target->openFileDialog(title, filter, dir);
    }
    QStringList openFilesDialog(const QString& title, const QString& filter, const QString& dir) override {
        return m_target->openFilesDialog(title, filter, dir);
    }
    QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& dir) override {
        return m_target->saveFileDialog(title, filter, defaultExt, dir);
    }

private:
    static constexpr int kKeptProblems = 200;
    IUserInterface* m_target;
    int m_messages = 0;
    bool m_holding = false;
    QList<Shown> m_problems;
    QString m_lastText;
};
