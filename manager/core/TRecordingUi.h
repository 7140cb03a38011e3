#pragma once
// A user interface for tests: records every effect and answers from queues set before the action.
#include "IUserInterface.h"

#include <QList>
#include <QQueue>

class TRecordingUi : public IUserInterface {
public:
    struct Message {
        MsgKind kind;
        QString text;
        QString title;
        int buttons;
    };

    int messageBox(MsgKind kind, const QString& text, const QString& title, int buttons) override;
    void progressShow(const QString& title, const QString& text) override;
    void progressSet(int position) override;
    void progressClose() override;
    void statusText(const QString& text) override;
    QString openFileDialog(const QString& title, const QString& filter, const QString& dir) override;
    QStringList openFilesDialog(const QString& title, const QString& filter, const QString& dir) override;
    QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& dir) override;

    // Next answers. Without one queued, a box answers Yes when offered, else Ok, and dialogs cancel.
    QQueue<int> nextButtons;
    QQueue<QString> nextFiles;
    QQueue<QStringList> nextFileLists;

    QList<Message> messages;
    QStringList statusTexts;
    QList<int> progressPositions;
    QStringList progressTitles;
    bool progressVisible = false;
    QStringList dialogs;       // titles of the file dialogs asked
    QStringList dialogFilters; // their filters ("Caption(*.ext)|*.ext")
    QStringList dialogDirs;    // and the folder or file each starts at

    QStringList messageTexts() const;
    bool hasMessage(const QString& text) const;
    void reset();
};
