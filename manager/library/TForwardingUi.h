#pragma once
// Hands every user-interface call on to the program's interface and counts the message boxes, so
// the library manager can tell whether a table has already told the user about a failure.
#include "IUserInterface.h"

class TForwardingUi : public IUserInterface {
public:
    explicit TForwardingUi(IUserInterface& target) : m_target(&target) {}

    int messageCount() const { return m_messages; }

    int messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) override {
        ++m_messages;
        return m_target->messageBox(kind, text, title, buttons);
    }
    void progressShow(const QString& title, const QString& text) override {
        m_target->progressShow(title, text);
    }
    void progressSet(int position) override { m_target->progressSet(position); }
    void progressClose() override { m_target->progressClose(); }
    void statusText(const QString& text) override { m_target->statusText(text); }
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
    IUserInterface* m_target;
    int m_messages = 0;
};
