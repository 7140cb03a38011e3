// The npm AMI client "asterisk-manager" as the reference of the Python package's event
// benchmark: logs in to the fake switch, prints "ready", and after COUNT ExtensionStatus
// events prints one line per event: when it arrived (CLOCK_MONOTONIC microseconds, the clock
// the benchmark stamps with) and its Exten; then "cpu FIRST LAST", its CPU time (microseconds)
// at the first and at the last event.
// usage: node ami_node_events.js NODE_MODULES_DIR PORT COUNT
'use strict';
const path = require('path');
const [, , modules, port, count] = process.argv;
const Manager = require(path.join(modules, 'asterisk-manager'));
const ami = new Manager(Number(port), '127.0.0.1', 'admin', 'secret', true);
const got = [];
const cpuUs = () => { const u = process.cpuUsage(); return u.user + u.system; };
let cpuFirst = 0;
ami.on('connect', () => setTimeout(() => process.stdout.write('ready\n'), 100));
ami.on('managerevent', (evt) => {
    if (evt.event !== 'ExtensionStatus') return;
    got.push(`${process.hrtime.bigint() / 1000n} ${evt.exten}`);
    if (got.length === 1) cpuFirst = cpuUs();
    if (got.length === Number(count)) {
        got.push(`cpu ${cpuFirst} ${cpuUs()}`);
        process.stdout.write(got.join('\n') + '\n', () => process.exit(0));
    }
});
setTimeout(() => process.exit(2), 120000);
