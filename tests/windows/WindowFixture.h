#pragma once
// A main window over a copy of the program folder, with every box answered by a recording UI.
#include "MemorySecretStore.h"
#include "TDeviceSession.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TMain_Form.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"
#include "dudor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else if (it.fileInfo().suffix() == QLatin1String("ini") || it.fileInfo().path().contains("/Data") ||
                 it.fileInfo().path().contains("/Template") || src.endsWith(QLatin1String(".lan")) ||
                 src.endsWith(QLatin1String(".csv")) || src.endsWith(QLatin1String(".dat")) ||
                 src.endsWith(QLatin1String(".cfg")))
            QFile::copy(src, dst);
    }
    return true;
}

// The switch simulator on loopback over `root`, which gets the sample library in slot A and the
// shared files at its top unless it has them; user "tester", password "pw", and `extra` arguments.
// Answers its port, or 0; what it printed while starting is added to *log.
inline int startSwitchSimulator(QProcess& sim, const QString& root, const QStringList& extra = {},
                                QString* log = nullptr) {
    const QString sample = QStringLiteral(ZV_PROGRAM_DIR "/Data/local_libA");
    if (!QDir(root + "/lib_a").exists()) {
        copyTree(sample, root + "/lib_a");
        // The files the slots share, as the catalogue of a workspace on the program folder says.
        TRecordingUi ui;
        MemorySecretStore secrets;
        TWorkspace::Options options;
        options.programDir = QStringLiteral(ZV_PROGRAM_DIR);
        options.secrets = &secrets;
        const TWorkspace tables(ui, options);
        for (const TLibraryFileRow& r : tables.registry().catalogue().rows())
            if (r.onSwitch == TLibraryFileRow::OnSwitch::Shared)
                QFile::copy(sample + "/" + QString::fromLatin1(r.saveName),
                            root + "/" + QString::fromLatin1(r.saveName));
    }
    sim.start(QStringLiteral(ZV_PROGRAM_DIR "/zvswitch-sim"),
              QStringList{"--listen", "127.0.0.1:0", "--root", root, "--user", "tester", "--password", "pw"} +
                  extra);
    if (!sim.waitForStarted(5000)) return 0;
    const QRegularExpression re("listening 127\\.0\\.0\\.1:(\\d+)");
    QString out;
    for (int i = 0; i < 100 && !re.match(out).hasMatch(); ++i) {
        sim.waitForReadyRead(100);
        out += QString::fromUtf8(sim.readAllStandardOutput());
    }
    if (log) *log += out;
    const auto m = re.match(out);
    if (!m.hasMatch()) qWarning("%s", qPrintable(out));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct WindowFixture {
    QTemporaryDir dir;
    QString programDir;
    TRecordingUi answers;
    TWidgetUi ui;
    std::unique_ptr<TLanguage_Pack> pack;
    MemorySecretStore secrets; // never the desktop's own store; not running unless a test says so
    std::unique_ptr<TWorkspace> ws;
    std::unique_ptr<TMain_Form> form;

    explicit WindowFixture(int langId = 0) {
        programDir = dir.path() + QStringLiteral("/program/");
        copyTree(QStringLiteral(ZV_PROGRAM_DIR), dir.path() + QStringLiteral("/program"));
        pack = std::make_unique<TLanguage_Pack>(programDir);
        pack->loadStartPack();
        ui.setAnswers(&answers);
        TWorkspace::Options o;
        o.programDir = programDir;
        o.lang = pack.get();
        o.langId = langId;
        o.secrets = &secrets;
        ws = std::make_unique<TWorkspace>(ui, o);
        form = std::make_unique<TMain_Form>(*ws, ui);
    }
    QString sampleLibrary() const { return programDir + QStringLiteral("Data/local_libA"); }
    void start(const QString& link = QString()) {
        form->setStartLink(link);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->firstShow();
    }
    TGridView* view(const char* name) const { return form->pages()->view(QString::fromLatin1(name)); }
    // The first grid column whose text in grid row `row` is `text`.
    static int columnOf(const TStringGrid& g, int row, const QString& text) {
        for (int c = 0; c < g.colCount(); ++c)
            if (g.cell(c, row) == text) return c;
        return -1;
    }
};

// Opens the login dialog, fills it in for the simulator on `port` and presses its button.
inline TLogin_Form* clickLogin(WindowFixture& f, int port, const QString& password) {
    TLogin_Form* login = f.form->loginForm();
    login->showLogin();
    login->hostEdit()->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    login->userEdit()->setText("tester");
    login->passwordEdit()->setText(password);
    login->clickLogin();
    return login;
}

// Logs in through the login dialog to the simulator on `port`.
inline bool logIn(WindowFixture& f, int port) {
    QSignalSpy logged(f.form->session(), &TDeviceSession::loggedIn);
    clickLogin(f, port, "pw");
    return logged.wait(10000) && f.form->session()->isLoggedIn();
}
