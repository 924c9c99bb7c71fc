'use strict';
// The private memory of the WebKitGTK web processes that this benchmark started: every process
// named WebKitWebProcess below this node process, read from /proc (Linux only).

const fs = require('node:fs');

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The name in brackets may hold spaces; the fields after it are plain.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

function isOurs(pid) {
  for (let p = parentOf(pid), hops = 0; p > 1 && hops < 32; p = parentOf(p), hops += 1) {
    if (p === process.pid) return true;
  }
  return false;
}

function privateKiB(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    let kib = 0;
    for (const m of rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) kib += Number(m[1]);
    return kib;
  } catch {
    return null;
  }
}

// { pid: private KiB } of our web processes.
function webProcessMemory() {
  const out = {};
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let comm = '';
    try {
      comm = fs.readFileSync(`/proc/${name}/comm`, 'utf8').trim();
    } catch {
      continue;
    }
    if (!comm.startsWith('WebKitWebProces') || !isOurs(Number(name))) continue;
    const kib = privateKiB(name);
    if (kib !== null) out[name] = kib;
  }
  return out;
}

module.exports = { webProcessMemory };
