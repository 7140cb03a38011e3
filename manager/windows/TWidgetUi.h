#pragma once
// The user interface of the window program: message boxes, the progress box, the status line and
// the file dialogs as widgets. Tests hand it a recording UI: message boxes and file dialogs are then
// recorded and answered from its queues instead of being shown, so nothing waits for a person,
// while the progress box and the status line stay real widgets.
#include "IUserInterface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class TMessage_Form;
class TRecordingUi;

class TWidgetUi : public IUserInterface {
public:
    explicit TWidgetUi(QWidget* mainWindow = nullptr);
    ~TWidgetUi() override;

    void setMainWindow(QWidget* w);
    // A new status line: the wording of the last one (which may name the old window's objects) goes.
    void setStatusSink(std::function<void(const QString&)> sink) {
        m_statusSink = std::move(sink);
        m_statusWord = nullptr;
    }
    void setAnswers(TRecordingUi* answers) { m_answers = answers; }
    TRecordingUi* answers() const { return m_answers; }
    TMessage_Form* progressBox();

    int messageBox(MsgKind kind, const QString& text, const QString& title = QString(),
                   int buttons = Ok) override;
    void progressShow(const QString& title, const QString& text) override;
    void progressSet(int position) override;
    void progressClose() override;
    void statusText(const QString& text) override;
    void statusWorded(const std::function<QString()>& word) override;
    // The language changed: the status line is worded again (a plain text stays as it is).
    void rewordStatus();
    QString openFileDialog(const QString& title, const QString& filter, const QString& dir) override;
    QStringList openFilesDialog(const QString& title, const QString& filter, const QString& dir) override;
    QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& dir) override;

    // "Caption(*.ext)|*.ext|..." as a Qt name filter list ("Caption (*.ext);;...").
    static QString qtFilter(const QString& filter);

private:
    QPointer<QWidget> m_main;
    QPointer<TMessage_Form> m_progress;
    TRecordingUi* m_answers = nullptr;
    std::function<void(const QString&)> m_statusSink;
    std::function<QString()> m_statusWord; // how the status line shown was worded
};
