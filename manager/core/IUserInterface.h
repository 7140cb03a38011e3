#pragma once
// Every user-facing effect of the logic goes through this interface: the window program shows
// widgets, zvctl prints to stderr and answers Yes, tests record and answer from a queue.
#include <QString>
#include <QStringList>

#include <functional>

class IUserInterface {
public:
    enum class MsgKind { Information, Warning, Error, Question };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Save = 0x10, Discard = 0x20 };

    virtual ~IUserInterface() = default;

    // Shows a message box with the given buttons (a combination of Button) and returns the one pressed.
    virtual int messageBox(MsgKind kind, const QString& text, const QString& title = QString(),
                           int buttons = Ok) = 0;

    // The progress box: shown with a title and text, position 0..100 (100 and above closes it).
    virtual void progressShow(const QString& title, const QString& text) = 0;
    virtual void progressSet(int position) = 0;
    virtual void progressClose() = 0;

    // The status line of the main window.
    virtual void statusText(const QString& text) = 0;
    // The status line with a text worded from the language packs: `word` words it now, and again
    // whenever the language changes, so the line never keeps a text of the old language. It may
    // hold only values and objects that live as long as the program's workspace.
    virtual void statusWorded(const std::function<QString()>& word) { statusText(word()); }

    // File dialogs; an empty result means the user cancelled. `filter` is "Caption(*.ext)|*.ext".
    virtual QString openFileDialog(const QString& title, const QString& filter, const QString& dir) = 0;
    virtual QStringList openFilesDialog(const QString& title, const QString& filter, const QString& dir) = 0;
    virtual QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                                   const QString& dir) = 0;

    // Helpers over messageBox.
    void info(const QString& text, const QString& title = QString()) {
        messageBox(MsgKind::Information, text, title);
    }
    void warning(const QString& text, const QString& title = QString()) {
        messageBox(MsgKind::Warning, text, title);
    }
    void error(const QString& text, const QString& title = QString()) {
        messageBox(MsgKind::Error, text, title);
    }
    bool askYesNo(const QString& text, const QString& title = QString()) {
        return messageBox(MsgKind::Question, text, title, Yes | No) == Yes;
    }
};
