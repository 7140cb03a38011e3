// zvswitch-sim: a simulated switch maintenance service (see SwitchOptions.h for the options).
// Prints "listening ADDR:PORT" once it listens, then one line per event, on stdout. A missing root
// folder is created.
#include "SwitchSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << SwitchOptions::usage();
        return 0;
    }
    SwitchOptions options;
    QString error;
    if (!options.parse(args, &error)) {
        err << "zvswitch-sim: " << error << "\n" << SwitchOptions::usage();
        return 2;
    }
    if (!QDir().mkpath(options.root)) {
        err << "zvswitch-sim: cannot create the root folder " << options.root << Qt::endl;
        return 1;
    }
    SwitchSimulator simulator(options);
    QObject::connect(&simulator, &SwitchSimulator::line, &app,
                     [&out](const QString& text) { out << text << Qt::endl; });
    if (!simulator.start(&error)) {
        err << "zvswitch-sim: cannot listen on " << options.address.toString() << ":" << options.port << ": "
            << error << Qt::endl;
        return 1;
    }
    out << "listening " << simulator.address() << ":" << simulator.port() << Qt::endl;
    return app.exec();
}
