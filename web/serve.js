// A small static file server for the page, on the loopback interface only.
// Usage: node serve.js FOLDER [PORT]   (PORT 0 picks a free one)
// Prints the address once it listens.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

function serve(root, port, onListening) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      file = path.join(root, path.normalize(rel));
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) file = path.join(file, 'index.html');
      const stream = fs.createReadStream(file);
      stream.on('open', () => {
        res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                            'Cache-Control': 'no-cache'});
        stream.pipe(res);
      });
      stream.on('error', () => res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n'));
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server, server.address().port));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(folder, Number(port), (_, p) => console.log(`Pixelmoor is served on http://127.0.0.1:${p}/ (Ctrl+C stops it)`));
}
