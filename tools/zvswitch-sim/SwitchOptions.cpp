/*
 * Parses the simulator's command line into the fields of SwitchOptions: listen address and port,
 * the root folder, the accepted modes, an optional extra account, a block size and a list of
 * failure rules. Each option consumes the argument after it. The first error fills *error and
 * stops parsing, leaving any fields already set in place. Once the loop ends, only the root is
 * required.
 */
#include "SwitchOptions.h"

QString SwitchOptions::usage() {
    return QStringLiteral(
        "usage: zvswitch-sim --listen ADDR:PORT --root DIR [--mode 14|04|both]\n"
        "                    [--user NAME --password TEXT] [--block N] [--fail CODE@STEP ...]\n"
        "                    [--fail-once CODE@STEP ...]\n"
        "  STEP: login | task | 4000 | 4100 | 4200 | 6000 | 6010, optionally :NAME or #N\n"
        "  CODE: a reply code, or close | silent | grow (6000)\n");
}

bool SwitchOptions::parseFail(const QString& text, FailRule* rule, QString* error) {
    const int at = text.indexOf(QLatin1Char('@'));
    // The code and the step must both be non-empty, so "@login" and "500@" are refused.
    if (at <= 0 || at == text.size() - 1) {
        *error = QStringLiteral("--fail needs CODE@STEP: ") + text;
        return false;
    }
    FailRule r;
    r.code = text.left(at);
    QString step = text.mid(at + 1);
    const int colon = step.indexOf(QLatin1Char(':'));
    const int hash = step.indexOf(QLatin1Char('#'));
    // When both ":" and "#" appear, everything after ":" is the name; for example, "task:a#2"
    // gives step task with name "a#2". Without a colon, "6000#2" gives step 6000 with occurrence
    // 2.
    if (colon > 0) {
        r.name = step.mid(colon + 1);
        step.truncate(colon);
    } else if (hash > 0) {
        bool ok = false;
        r.occurrence = step.mid(hash + 1).toInt(&ok);
        if (!ok || r.occurrence < 1) {
            *error = QStringLiteral("--fail: bad occurrence in ") + text;
            return false;
        }
        step.truncate(hash);
    }
    static const QStringList steps = {QStringLiteral("login"), QStringLiteral("task"), QStringLiteral("4000"),
                                      QStringLiteral("4100"),  QStringLiteral("4200"), QStringLiteral("6000"),
                                      QStringLiteral("6010")};
    // The step must equal one of the listed names exactly, case included.
    if (!steps.contains(step)) {
        *error = QStringLiteral("--fail: unknown step ") + step;
        return false;
    }
    r.step = step;
    *rule = r;
    return true;
}

bool SwitchOptions::parse(const QStringList& args, QString* error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The lambda advances i past the value it takes, so a value is never read as an option on
        // the next pass.
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--listen")) {
            if (!value(&v)) return false;
            // The last colon splits the address from the port, so an address such as "::1:4000"
            // keeps its own colons.
            const int colon = v.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            const int p = colon > 0 ? v.mid(colon + 1).toInt(&ok) : -1;
            // A missing colon, or one at the very start, leaves ok false and p = -1, so both are
            // refused.
            if (!ok || p < 0 || p > 65535 || !address.setAddress(v.left(colon))) {
                *error = QStringLiteral("--listen needs ADDR:PORT: ") + v;
                return false;
            }
            port = quint16(p);
        } else if (a == QLatin1String("--root")) {
            if (!value(&root)) return false;
        } else if (a == QLatin1String("--mode")) {
            if (!value(&v)) return false;
            if (v == QLatin1String("14"))
                modes = Modes::Only14;
            else if (v == QLatin1String("04") || v == QLatin1String("4"))
                modes = Modes::Only04;
            else if (v == QLatin1String("both"))
                modes = Modes::Both;
            else {
                *error = QStringLiteral("--mode must be 14, 04 or both");
                return false;
            }
        } else if (a == QLatin1String("--user")) {
            if (!value(&user)) return false;
        } else if (a == QLatin1String("--password")) {
            if (!value(&password)) return false;
        } else if (a == QLatin1String("--block")) {
            if (!value(&v)) return false;
            bool ok = false;
            blockSize = v.toInt(&ok);
            if (!ok || blockSize < 1 || blockSize > 1002) {
                *error = QStringLiteral("--block must be 1..1002");
                return false;
            }
        } else if (a == QLatin1String("--fail") || a == QLatin1String("--fail-once")) {
            if (!value(&v)) return false;
            FailRule r;
            if (!parseFail(v, &r, error)) return false;
            // --fail and --fail-once share the same parsing and differ only in the once flag; the
            // rules keep their command-line order.
            r.once = a == QLatin1String("--fail-once");
            fails.append(r);
        } else {
            *error = QStringLiteral("unknown option ") + a;
            return false;
        }
    }
    if (root.isEmpty()) {
        *error = QStringLiteral("--root is required");
        return false;
    }
    return true;
}
