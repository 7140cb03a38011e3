// TMain_Form: the language: every caption of the window worded from the active pack, and Qt's own
// texts in the same language.
#include "TMain_Form.h"

#include "TFindBar.h"
#include "TLanguage_Pack.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TMusic_Form.h"
#include "TWidgetUi.h"
#include "TWindowTexts.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QToolButton>
#include <QTranslator>

namespace {
// Toolbar buttons, left to right, with the language string of each caption.
struct ToolDef {
    // The object name the button was given when the toolbar was built; `toolButton` finds the
    // button by it.
    const char* name;
    Txt::Key key;
};
} // namespace

// The pages are refreshed only when the workspace reports that the language was set; a false
// return leaves the window as it is.
void TMain_Form::setLanguage(int n) {
    if (m_ws.setLanguage(n)) refreshPages();
}

void TMain_Form::applyQtTranslation() {
    // Qt's own texts (message-box buttons, file dialogs) in the language of the active pack.
    const int id = m_ws.langId();
    // Ids 0 and 2 map to the two Chinese locales of Qt's catalogues; any other id, such as 1,
    // leaves the locale empty, so Qt keeps its built-in texts.
    const QString locale = id == 0 ? QStringLiteral("zh_CN") : id == 2 ? QStringLiteral("zh_TW") : QString();
    // The earlier translator is uninstalled before it is deleted, so Qt never keeps a pointer to a
    // freed translator, and at most one is ever installed.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    // Returning only after the removal matters: switching from Chinese to a language without a Qt
    // locale drops the Chinese message-box and dialog texts.
    if (locale.isEmpty()) return;
    auto* t = new QTranslator(this);
    // When the catalogue file is missing from Qt's translations folder, the translator is
    // discarded and `m_qtTranslator` stays null.
    if (t->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        m_qtTranslator = t;
    } else {
        delete t;
    }
}

void TMain_Form::applyLanguage() {
    applyQtTranslation();
    // The greeting is reworded only while it is still shown; any later status message is left as
    // it stands.
    if (m_greeting) m_statusLine->setText(str(Txt::Welcome));
    m_ui.rewordStatus();
    // Toolbar buttons, left to right.
    static const ToolDef tools[] = {
        {"Exit", Txt::Exit},         {"Login", Txt::Login},          {"Download", Txt::Download},
        {"Upload", Txt::Upload},     {"OpenLib", Txt::OpenLibrary},  {"SaveLib", Txt::SaveLibrary},
        {"Reboot", Txt::Reboot},     {"Export", Txt::ExportLibrary}, {"Import", Txt::ImportLibrary},
        {"Music", Txt::UploadMusic}, {"Language", Txt::Language}};
    // A name with no button yet makes `findChild` return null, and that caption is skipped.
    for (const ToolDef& t : tools)
        if (QToolButton* b = toolButton(QString::fromLatin1(t.name))) b->setText(str(t.key));
    // The compare and check commands, added after the first wave of the packs.
    if (QToolButton* b = toolButton(QStringLiteral("Compare"))) b->setText(m_ws.str(Txt::Compare1218));
    if (QToolButton* b = toolButton(QStringLiteral("Check"))) b->setText(m_ws.str(Txt::Check));
    if (QToolButton* b = toolButton(QStringLiteral("Edit")))
        b->setText(WindowTexts::text(WindowTexts::EditMenu, m_ws.lang()));
    for (const auto& [name, id] :
         {std::pair{"Undo", WindowTexts::Undo}, std::pair{"Redo", WindowTexts::Redo}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setText(WindowTexts::text(id, m_ws.lang()));
    using SlotKeys = std::array<Txt::Key, 4>; // the slots A to D
    // Only the first four actions are reworded, which are the slot entries A to D that `slotMenu`
    // adds first; items added after the separator keep their own captions.
    auto relabel = [this](const QString& menu, const SlotKeys& keys) {
        if (auto* m = findChild<QMenu*>(menu)) {
            const QList<QAction*> acts = m->actions();
            for (int i = 0; i < acts.size() && i < 4; ++i)
                acts[i]->setText(str(keys[i]));
        }
    };
    relabel(QStringLiteral("DownloadMenu"),
            {Txt::DownloadLibraryA, Txt::DownloadLibraryB, Txt::DownloadLibraryC, Txt::DownloadLibraryD});
    relabel(QStringLiteral("UploadMenu"),
            {Txt::UploadToLibraryA, Txt::UploadToLibraryB, Txt::UploadToLibraryC, Txt::UploadToLibraryD});
    relabel(QStringLiteral("OpenMenu"),
            {Txt::OpenLocalLibraryA, Txt::OpenLocalLibraryB, Txt::OpenLocalLibraryC, Txt::OpenLocalLibraryD});
    relabel(QStringLiteral("SaveMenu"), {Txt::SaveToLocalLibraryA, Txt::SaveToLocalLibraryB,
                                         Txt::SaveToLocalLibraryC, Txt::SaveToLocalLibraryD});
    // These items follow the slot entries in the Open and Save menus, so they are found by object
    // name.
    if (auto* a = findChild<QAction*>(QStringLiteral("SaveAs"))) a->setText(str(Txt::SaveAs1030));
    if (auto* a = findChild<QAction*>(QStringLiteral("OpenFolder"))) a->setText(str(Txt::OpenFolder));
    if (auto* m = findChild<QMenu*>(QStringLiteral("RecentMenu"))) m->setTitle(str(Txt::RecentLibraries));
    if (auto* m = findChild<QMenu*>(QStringLiteral("LangMenu"))) {
        // The order matches the language menu's actions 0 to 2, whose triggers pass the same index
        // to `setLanguage`.
        const int keys[] = {Txt::SimplifiedChinese, Txt::English117, Txt::TraditionalChinese};
        const QList<QAction*> acts = m->actions();
        for (int i = 0; i < acts.size() && i < 3; ++i)
            acts[i]->setText(str(keys[i]));
    }
    // The pages, find bar and dialogs word their own captions from the same active pack.
    m_pages->applyLanguage();
    m_findBar->applyLanguage(m_ws.lang());
    m_login->applyLanguage();
    m_music->applyLanguage();
    roleChanged();
}
