// TMain_Form: the language: every caption of the window worded from the active pack, and Qt's own
// texts in the same language.
#include "TMain_Form.h"

#include "TFindBar.h"
#include "TLanguage_Pack.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TMusic_Form.h"
#include "TWindowTexts.h"
#include "TWorkspace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QToolButton>
#include <QTranslator>

namespace {
// Toolbar buttons, left to right, with the language string of each caption.
struct ToolDef {
    const char* name;
    int key;
};
} // namespace

void TMain_Form::setLanguage(int n) {
    if (m_ws.setLanguage(n)) refreshPages();
}

void TMain_Form::applyQtTranslation() {
    // Qt's own texts (message-box buttons, file dialogs) in the language of the active pack.
    const int id = m_ws.langId();
    const QString locale = id == 0 ? QStringLiteral("zh_CN") : id == 2 ? QStringLiteral("zh_TW") : QString();
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    if (locale.isEmpty()) return;
    auto* t = new QTranslator(this);
    if (t->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        m_qtTranslator = t;
    } else {
        delete t;
    }
}

void TMain_Form::applyLanguage() {
    applyQtTranslation();
    if (m_greeting) m_statusLine->setText(str(1603));
    m_ui.rewordStatus();
    // Toolbar: str_77 .. str_87 are exit, login, download, upload, open, save, reboot, export,
    // import, music, language.
    static const ToolDef tools[] = {{"Exit", 77},    {"Login", 78},   {"Download", 79}, {"Upload", 80},
                                    {"OpenLib", 81}, {"SaveLib", 82}, {"Reboot", 83},   {"Export", 84},
                                    {"Import", 85},  {"Music", 86},   {"Language", 87}};
    for (const ToolDef& t : tools)
        if (QToolButton* b = toolButton(QString::fromLatin1(t.name))) b->setText(str(t.key));
    // The compare and check commands, added after the first wave of the packs.
    if (QToolButton* b = toolButton(QStringLiteral("Compare"))) b->setText(m_ws.str(1218));
    if (QToolButton* b = toolButton(QStringLiteral("Check"))) b->setText(m_ws.str(1219));
    if (QToolButton* b = toolButton(QStringLiteral("Edit")))
        b->setText(WindowTexts::text(WindowTexts::EditMenu, m_ws.lang()));
    for (const auto& [name, id] :
         {std::pair{"Undo", WindowTexts::Undo}, std::pair{"Redo", WindowTexts::Redo}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setText(WindowTexts::text(id, m_ws.lang()));
    auto relabel = [this](const QString& menu, int first) {
        if (auto* m = findChild<QMenu*>(menu)) {
            const QList<QAction*> acts = m->actions();
            for (int i = 0; i < acts.size() && i < 4; ++i) // the slots A to D
                acts[i]->setText(str(first + i));
        }
    };
    relabel(QStringLiteral("DownloadMenu"), 95);
    relabel(QStringLiteral("UploadMenu"), 99);
    relabel(QStringLiteral("OpenMenu"), 103);
    relabel(QStringLiteral("SaveMenu"), 107);
    if (auto* a = findChild<QAction*>(QStringLiteral("SaveAs"))) a->setText(str(1030));
    if (auto* a = findChild<QAction*>(QStringLiteral("OpenFolder"))) a->setText(str(1609));
    if (auto* m = findChild<QMenu*>(QStringLiteral("RecentMenu"))) m->setTitle(str(1610));
    if (auto* m = findChild<QMenu*>(QStringLiteral("LangMenu"))) {
        const int keys[] = {116, 117, 807};
        const QList<QAction*> acts = m->actions();
        for (int i = 0; i < acts.size() && i < 3; ++i)
            acts[i]->setText(str(keys[i]));
    }
    m_pages->applyLanguage();
    m_findBar->applyLanguage(m_ws.lang());
    m_login->applyLanguage();
    m_music->applyLanguage();
    roleChanged();
}
