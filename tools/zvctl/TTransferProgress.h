#pragma once
// The progress of a device command, file by file. On a terminal (stderr, without --json) one line
// that is rewritten: the command, the current file, its blocks and the overall percentage. With
// --json one progress object per file on stdout. Otherwise nothing.
#include <QElapsedTimer>
#include <QString>

class TStderrUi;
class TJsonOut;

class TTransferProgress {
public:
    TTransferProgress(const QString& command, TStderrUi& ui, const TJsonOut& out);
    ~TTransferProgress();

    // File `position` (from 0) of `count` starts.
    void fileStarted(const QString& remote, const QString& local, int position, int count, bool upload);
    // Block `block` (from 1) of `count` (-1: unknown) of the current file went through.
    void blockDone(int block, int count);
    // Clears the line.
    void finish();

    // The terminal line of a moment of the transfer, e.g. "download TP.csv 2/14 block 3/8 10%".
    static QString line(const QString& command, const QString& remote, int position, int count, int block,
                        int blocks);

private:
    void show();

    QString m_command;
    TStderrUi& m_ui;
    const TJsonOut& m_out;
    bool m_line = false;
    QString m_remote;
    int m_position = 0;
    int m_count = 0;
    int m_block = 0;
    int m_blocks = -1;
    QElapsedTimer m_shown;
};
