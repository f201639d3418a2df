#!/usr/bin/env node
'use strict';
// Starts a server script on 127.0.0.1, posts INPUT `--requests` times with
// `--clients` requests in flight (after a few to warm up), and prints one
// line of JSON: requests per second and the server's peak resident memory
// (VmHWM of /proc/PID/status).
//
//   node bench/node/load.js SERVER.js INPUT [--clients 4] [--requests 100]
const fs = require('node:fs');
const http = require('node:http');
const { spawn } = require('node:child_process');
const { performance } = require('node:perf_hooks');

const [script, inputPath] = process.argv.slice(2);
const opt = (n, d) => { const i = process.argv.indexOf(`--${n}`); return i > 0 ? Number(process.argv[i + 1]) : d; };
const clients = opt('clients', 4);
const requests = opt('requests', 100);
const input = fs.readFileSync(inputPath);

function post(port) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: '/' }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end(input);
  });
}

(async () => {
  const server = spawn(process.execPath, [script, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'], env: process.env });
  const port = await new Promise((resolve) => server.stdout.on('data', (d) => {
    const m = /:(\d+)\//.exec(String(d));
    if (m) resolve(Number(m[1]));
  }));
  let next = 0;
  let failed = 0;
  const run = async (count) => {
    next = 0;
    await Promise.all(Array.from({ length: clients }, async () => {
      while (next < count) {
        next++;
        if ((await post(port)) !== 200) failed++;
      }
    }));
  };
  await run(clients * 2);
  const start = performance.now();
  await run(requests);
  const seconds = (performance.now() - start) / 1000;
  const status = fs.readFileSync(`/proc/${server.pid}/status`, 'utf8');
  const hwm = Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
  server.kill();
  console.log(JSON.stringify({
    server: script.split('/').slice(-2).join('/'), clients, requests, failed,
    requestsPerSecond: +(requests / seconds).toFixed(2), peakRssMiB: +(hwm / 1024).toFixed(1),
  }));
})();
