// In English and in Traditional Chinese no page or dialog of the window shows a text of the
// Simplified Chinese pack, except the texts that stay the same in every language (TFixedTexts.h);
// and the message boxes, the status line and the progress box of a session with the switch
// simulator speak the language asked for, in each of the three.
#include "Form_TPRecordPaste.h"
#include "TCompareCommands.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TFixedTexts.h"
#include "TLogin_Form.h"
#include "TMainPages.h"
#include "TMessage_Form.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include <functional>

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

// The Latin words a text of a Chinese pack may hold: those the pack itself writes (SIP, VPN,
// command words), besides file names, paths and addresses, which are taken out before looking.
QSet<QString> latinWordsOf(const QString& programDir, int lang) {
    TLanguage_Pack own(programDir);
    own.loadPack(lang);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QSet<QString> out;
    for (int n = 0; n < TLanguage_Pack::StrCount; ++n)
        for (auto it = word.globalMatch(own.str(n)); it.hasNext();)
            out.insert(it.next().captured());
    out.remove(QStringLiteral("Null"));
    return out;
}

// Characters written one way in Simplified and another in Traditional Chinese, common in the
// window's texts: none belongs in a Traditional text.
const QString kSimplifiedOnly = QStringLiteral(
    "库载传录务设码号确认请误败择开关机换连线删为个这时间网络户级数据图单显项页编辑断发现问题无读写选类态状进钮键长检测证验应该对话协议转组当区实际终闭启动输"
    "运变错备软径复归属内储带宽");

// What is wrong with `text` shown to a user of `lang`: Chinese in English; Latin words no pack of
// the language writes in Chinese; Simplified characters in Traditional Chinese. Empty when right.
QString wrongLanguage(const QString& text, int lang, const QSet<QString>& latinAllowed,
                      const std::function<QString(QString)>& withoutData) {
    QString own = withoutData(withoutFixed(text));
    if (lang == TLanguage_Pack::English) {
        const auto m = kCjk.match(own);
        return m.hasMatch() ? QStringLiteral("Chinese \"%1\"").arg(m.captured()) : QString();
    }
    // File names, paths, addresses and remote names ("lib_a\\TP.csv", "127.0.0.1:5003").
    static const QRegularExpression fileLike(QStringLiteral("[A-Za-z0-9_.~%+-]*[\\\\/.:_][A-Za-z0-9_.~%+\\\\/:-]*"));
    own.remove(fileLike);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(own); it.hasNext();) {
        const QString w = it.next().captured();
        if (!latinAllowed.contains(w)) return QStringLiteral("Latin word \"%1\"").arg(w);
    }
    if (lang == TLanguage_Pack::TraditionalChinese)
        for (const QChar c : own)
            if (kSimplifiedOnly.contains(c)) return QStringLiteral("Simplified \"%1\"").arg(c);
    return QString();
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

    // A session as a user has it, in each language: a wrong password, a login, Compare with slot A,
    // a download of slot A, an upload with its preview, read-back check and activation, a language
    // switch. Every message box, status line and progress box it shows is in the language asked
    // for.
    void messagesStatusAndProgressSpeakTheLanguage_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("Simplified Chinese") << int(TLanguage_Pack::SimplifiedChinese);
        QTest::newRow("English") << int(TLanguage_Pack::English);
        QTest::newRow("Traditional Chinese") << int(TLanguage_Pack::TraditionalChinese);
    }

    void messagesStatusAndProgressSpeakTheLanguage() {
        QFETCH(int, lang);
        QTemporaryDir root;
        QProcess sim;
        QString simLog;
        const int port = startSwitchSimulator(sim, root.path(), {}, &simLog);
        QVERIFY2(port > 0, qPrintable(simLog));
        WindowFixture f(lang);
        f.start(f.sampleLibrary());
        QCOMPARE(f.ws->langId(), lang);
        QStringList shown; // "where<TAB>text"
        const auto look = [&] {
            shown << QStringLiteral("status line\t") + f.form->statusLine()->text();
            TMessage_Form* box = f.ui.progressBox();
            if (box->isVisible()) {
                shown << QStringLiteral("progress box\t") + box->titleText()
                      << QStringLiteral("progress box\t") + box->lineText();
                if (box->cancelButton()->isVisible())
                    shown << QStringLiteral("progress box\t") + box->cancelButton()->text();
            }
        };
        look();
        TMessage_Form* box = f.ui.progressBox();
        connect(f.form->session(), &TDeviceSession::transferStarted, box, look);

        // A wrong password, then the right one.
        QSignalSpy failed(f.form->session(), &TDeviceSession::loginFailed);
        clickLogin(f, port, QStringLiteral("wrong"));
        QVERIFY(failed.wait(10000));
        look();
        QVERIFY(logIn(f, port));
        look();
        // Compare with slot A (its own progress box), and the download of slot A.
        QSignalSpy compared(f.form->compare(), &TCompareCommands::compareShown);
        connect(f.form->compare(), &TCompareCommands::downloadStarted, box, look);
        f.form->compare()->compareWithSlot(0);
        QVERIFY(compared.wait(20000));
        look();
        f.form->compare()->compareForm()->reject();
        QSignalSpy ended(f.form->session(), &TDeviceSession::sequenceEnded);
        f.form->pages()->downloadCommand(0);
        QVERIFY(ended.wait(20000));
        look();
        // An upload to slot A: preview, upload, read-back, sizes, activation.
        f.form->compare()->uploadWithPreview(0);
        QVERIFY(compared.wait(20000));
        look();
        ended.clear();
        f.form->compare()->compareForm()->acceptButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
        look();
        QVERIFY2(ended.last().at(1).toBool(), qPrintable(f.answers.messageTexts().join("\n")));
        // What the status line shows is worded again in the next language and back.
        const int other = lang == TLanguage_Pack::English ? TLanguage_Pack::SimplifiedChinese : TLanguage_Pack::English;
        f.form->setLanguage(other);
        f.form->setLanguage(lang);
        look();
        sim.kill();
        sim.waitForFinished(5000);

        for (const TRecordingUi::Message& m : f.answers.messages)
            shown << QStringLiteral("message box\t") + m.text << QStringLiteral("message title\t") + m.title;
        for (const QString& t : f.answers.statusTexts)
            shown << QStringLiteral("status line\t") + t;
        for (const QString& t : f.answers.progressTitles)
            shown << QStringLiteral("progress box\t") + t;

        QStringList files;
        for (const QString& name : QDir(f.sampleLibrary()).entryList(QDir::Files))
            files << f.sampleLibrary() + QLatin1Char('/') + name;
        const QSet<QString> data = dataRuns(files);
        const auto withoutData = [&data](QString text) {
            for (const QString& run : data)
                if (run.size() > 1) text.remove(run);
            return text;
        };
        const QSet<QString> latin = latinWordsOf(f.programDir, lang);
        QStringList wrong;
        for (const QString& line : shown) {
            const QString why = wrongLanguage(line.section(QLatin1Char('\t'), 1), lang, latin, withoutData);
            if (!why.isEmpty()) wrong << why + QStringLiteral(" in ") + line;
        }
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The session said something in each place looked at.
        QVERIFY(f.answers.messages.size() >= 3);
        QVERIFY(f.answers.progressTitles.size() >= 14);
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
