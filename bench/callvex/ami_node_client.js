// The npm AMI client "asterisk-manager" as a reference for callvex's latency: logs in to the
// fake switch, and for each ExtensionStatus prints how long ago (microseconds) the switch
// wrote it; the switch puts its write time (CLOCK_MONOTONIC, microseconds) into Exten.
// usage: node ami_node_client.js NODE_MODULES_DIR PORT COUNT
'use strict';
const path = require('path');
const [, , modules, port, count] = process.argv;
const Manager = require(path.join(modules, 'asterisk-manager'));
const ami = new Manager(Number(port), '127.0.0.1', 'admin', 'secret', true);
const latencies = [];
ami.on('managerevent', (evt) => {
    if (evt.event !== 'ExtensionStatus') return;
    const now = process.hrtime.bigint() / 1000n; // CLOCK_MONOTONIC, as the switch's clock
    latencies.push(Number(now - BigInt(evt.exten)));
    if (latencies.length === Number(count)) {
        process.stdout.write(latencies.join('\n') + '\n', () => process.exit(0));
    }
});
setTimeout(() => process.exit(2), 60000);
