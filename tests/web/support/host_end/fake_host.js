#!/usr/bin/env node
'use strict';
// A stand-in for the test host that only tells a port and then waits: SIGUSR1 makes it write a
// line and exit with code 3; any other signal ends it as the system does. Its pid goes to the
// file QIV_STAND_IN_PID_FILE names.
const fs = require('node:fs');

// The handler first: a SIGUSR1 that comes before it would start node's inspector instead, and the
// host would wait on.
process.on('SIGUSR1', () => {
  process.stderr.write('stand-in host asked to end\n');
  process.exit(3);
});
fs.writeFileSync(process.env.QIV_STAND_IN_PID_FILE, String(process.pid));
process.stdout.write('listening 9\n');
process.stderr.write('stand-in host waiting\n');
setInterval(() => {}, 60000);
