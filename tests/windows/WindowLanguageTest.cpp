// In English and in Traditional Chinese no page or dialog of the window shows a text of the
// Simplified Chinese pack, except the texts that stay the same in every language (TFixedTexts.h).
#include "Form_TPRecordPaste.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TFixedTexts.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

namespace {

const QRegularExpression kCjk(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));

// The Simplified texts a user of `lang` must not see: those of the keys whose text differs there.
QSet<QString> simplifiedOnly(const QString& programDir, int lang) {
    TLanguage_Pack zh(programDir), own(programDir);
    zh.loadPack(TLanguage_Pack::SimplifiedChinese);
    own.loadPack(lang);
    QSet<QString> out;
    for (int n = 0; n < TLanguage_Pack::StrCount; ++n) {
        const QString z = zh.str(n).trimmed();
        if (z != own.str(n).trimmed() && z.contains(kCjk)) out.insert(z);
    }
    return out;
}

// The runs of Chinese characters the files the window shows hold (the library's data, the parameter
// file's field and mode names): these are shown as the files have them, in any language.
QSet<QString> dataRuns(const QStringList& files) {
    static const QRegularExpression run(QStringLiteral("[\\x{4E00}-\\x{9FFF}]+"));
    QSet<QString> out;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) text = QStringDecoder("GBK").decode(bytes);
        for (auto it = run.globalMatch(text); it.hasNext();)
            out.insert(it.next().captured());
    }
    return out;
}

// `text` without the texts that stay the same in every language ("%1"... standing for any value).
QString withoutFixed(QString text) {
    for (const TFixedTexts::Fixed& f : TFixedTexts::kTexts) {
        QString pattern = QRegularExpression::escape(QString::fromUtf8(f.text));
        pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
        text.remove(QRegularExpression(pattern));
    }
    return text;
}

// Every text `top` shows to the user (captions, labels, buttons, menus, tabs, column titles),
// with where it is; the cells of the grids are the library's data and are left out.
QStringList shownTexts(QWidget* top) {
    QStringList out;
    const auto add = [&out](const QObject* o, const QString& text) {
        QString t = text;
        t.remove(QLatin1Char('&'));
        if (!t.trimmed().isEmpty()) out << o->objectName() + QStringLiteral("\t") + t.trimmed();
    };
    add(top, top->windowTitle());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) add(l, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g, g->title());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t, t->tabText(i));
        if (auto* v = qobject_cast<QTableView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                add(v, v->model()->headerData(c, Qt::Horizontal).toString());
        if (auto* tree = qobject_cast<QTreeWidget*>(w); tree && tree->headerItem())
            for (int c = 0; c < tree->columnCount(); ++c)
                add(tree, tree->headerItem()->text(c));
        // The menus of the tool buttons, and the actions of context menus.
        if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu())
            for (const QAction* a : tool->menu()->actions())
                add(a, a->text());
        for (const QAction* a : w->actions()) {
            add(a, a->text());
            if (a->menu())
                for (const QAction* sub : a->menu()->actions())
                    add(sub, sub->text());
        }
    }
    return out;
}

} // namespace

class TstWindowLanguage : public QObject {
    Q_OBJECT
private slots:
    void noPageOrDialogShowsASimplifiedText_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("English") << int(TLanguage_Pack::English);
        QTest::newRow("Traditional Chinese") << int(TLanguage_Pack::TraditionalChinese);
    }

    void noPageOrDialogShowsASimplifiedText() {
        QFETCH(int, lang);
        WindowFixture f(lang);
        f.start(f.sampleLibrary());
        QCOMPARE(f.ws->langId(), lang);
        const QSet<QString> simplified = simplifiedOnly(f.programDir, lang);
        QStringList files{f.programDir + QStringLiteral("ini/centcfg_Default.csv")};
        for (const QString& name : QDir(f.sampleLibrary()).entryList(QDir::Files))
            files << f.sampleLibrary() + QLatin1Char('/') + name;
        const QSet<QString> data = dataRuns(files);
        const auto withoutData = [&data](QString text) {
            static const QRegularExpression run(QStringLiteral("[\\x{4E00}-\\x{9FFF}]+"));
            QString out;
            qsizetype at = 0;
            for (auto it = run.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out += text.mid(at, m.capturedStart() - at);
                if (!data.contains(m.captured())) out += m.captured();
                at = m.capturedEnd();
            }
            return out + text.mid(at);
        };
        QStringList wrong;
        const auto look = [&](QWidget* top, const QString& where) {
            for (const QString& line : shownTexts(top)) {
                const QString text = line.section(QLatin1Char('\t'), 1);
                const QString own = withoutFixed(text);
                // In English any Chinese character is out of place; in Traditional Chinese, a
                // Simplified text of the packs.
                if ((simplified.contains(text) && !own.isEmpty()) ||
                    (lang == TLanguage_Pack::English && withoutData(own).contains(kCjk)))
                    wrong << where + QStringLiteral(": ") + line;
            }
        };
        // Every page of the main window and of each dialog, each shown in turn.
        const auto lookAtEveryPage = [&look](QWidget* top, const QString& where) {
            look(top, where);
            for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    look(top, where + QStringLiteral(" / ") + tabs->tabText(i));
                }
            }
        };
        lookAtEveryPage(f.form.get(), QStringLiteral("main window"));
        lookAtEveryPage(f.form->loginForm(), QStringLiteral("login"));
        lookAtEveryPage(f.form->pages()->numberingDialog(), QStringLiteral("numbering"));
        f.form->compare()->showCheck();
        for (TAudit_Form* audit : f.form->findChildren<TAudit_Form*>())
            lookAtEveryPage(audit, QStringLiteral("check"));
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The window builds its captions empty and the language pass words them all: a button, group,
    // tab or menu entry it forgets stays blank, on a page shown or not.
    void everyCaptionIsWorded_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("Simplified Chinese") << int(TLanguage_Pack::SimplifiedChinese);
        QTest::newRow("English") << int(TLanguage_Pack::English);
        QTest::newRow("Traditional Chinese") << int(TLanguage_Pack::TraditionalChinese);
    }

    void everyCaptionIsWorded() {
        QFETCH(int, lang);
        WindowFixture f(lang);
        f.start(f.sampleLibrary());
        QStringList blank;
        const auto named = [](const QObject* o) { return !o->objectName().isEmpty(); };
        const auto look = [&](QWidget* top) {
            for (QWidget* w : top->findChildren<QWidget*>()) {
                const QString where = w->objectName();
                // (The tab bar's scroll arrows are Qt's.)
                if (auto* b = qobject_cast<QAbstractButton*>(w);
                    b && named(b) && !qobject_cast<QTabBar*>(b->parentWidget()) && b->icon().isNull() &&
                    b->toolTip().isEmpty() && b->text().isEmpty())
                    blank << where;
                if (auto* g = qobject_cast<QGroupBox*>(w); g && named(g) && g->title().isEmpty())
                    blank << where;
                if (auto* t = qobject_cast<QTabWidget*>(w))
                    for (int i = 0; i < t->count(); ++i)
                        if (t->tabText(i).isEmpty())
                            blank << where + QStringLiteral(" tab ") + QString::number(i);
                QList<QAction*> actions = w->actions();
                if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu())
                    actions += tool->menu()->actions();
                for (const QAction* a : actions) {
                    // A menu's own action and a toolbar's place for a widget carry no caption;
                    // Qt's own actions ("_q_...") are worded by Qt.
                    if (a->isSeparator() || a->menu() || qobject_cast<const QWidgetAction*>(a) ||
                        a->objectName().startsWith(QLatin1String("_q_")))
                        continue;
                    if (a->text().isEmpty()) blank << where + QStringLiteral(" / ") + a->objectName();
                }
            }
        };
        look(f.form.get());
        look(f.form->loginForm());
        look(f.form->pages()->numberingDialog());
        blank.removeDuplicates();
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TstWindowLanguage)
#include "WindowLanguageTest.moc"
