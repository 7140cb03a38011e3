#pragma once
// A main window over a copy of the program folder, with every box answered by a recording UI.
#include "TGridModel.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TMainPages.h"
#include "TMain_Form.h"
#include "TRecordingUi.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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

struct WindowFixture {
    QTemporaryDir dir;
    QString programDir;
    TRecordingUi answers;
    TWidgetUi ui;
    std::unique_ptr<TLanguage_Pack> pack;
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
